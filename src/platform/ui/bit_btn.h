// Bitmap buttons: a Kind brings its caption, glyph and modal result.
#pragma once

#include <memory>

#include "platform/ui/button.h"
#include "platform/ui/graphics.h"

namespace ui {

enum TBitBtnKind : uint8_t {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};

class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* owner);
    ~TBitBtn() override;

    TBitBtnKind Kind() const { return kind_; }
    // Sets the kind's caption, modal result, glyph, and Default (OK, Yes) or Cancel
    // (Cancel, No); the caption may be replaced afterwards.
    void SetKind(TBitBtnKind kind);
    // A copy of the bitmap; its bottom-left colour is transparent.
    TBitmap* Glyph() { return glyph_.get(); }
    void SetGlyph(const TBitmap* glyph);

private:
    void ShowGlyph();
    TBitBtnKind kind_ = bkCustom;
    std::unique_ptr<TBitmap> glyph_;
};

}  // namespace ui
