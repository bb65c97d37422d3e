// Speed buttons: flat tool buttons without a window handle of their own.
#pragma once

#include <memory>

#include "platform/ui/control.h"
#include "platform/ui/graphics.h"

namespace ui {

class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;

    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    TBitmap* Glyph() { return glyph_.get(); }
    void SetGlyph(const TBitmap* glyph);

protected:
    void CaptionChanged() override;
    bool ClicksOnMouseUp() const override { return false; }

private:
    bool flat_ = false;
    std::unique_ptr<TBitmap> glyph_;
};

}  // namespace ui
