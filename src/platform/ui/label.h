// Labels: static text without a window handle.
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/graphics.h"

namespace ui {

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* owner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    // With AutoSize the label takes the size of its text (only the height when it wraps).
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    // Measures text in the label's font.
    TCanvas* Canvas();

protected:
    void CaptionChanged() override;
    void StyleChanged() override;
    void BoundsChanged() override;

private:
    void AdjustSize();
    void ApplyLook();
    TAlignment alignment_ = taLeftJustify;
    bool wordWrap_ = false;
    bool transparent_ = false;
    bool autoSize_ = true;
    bool adjusting_ = false;
    TCanvas canvas_;
};

}  // namespace ui
