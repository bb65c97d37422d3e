/*
 * Turns a button kind into caption, modal result, icon and keyboard role, and lets a bitmap take
 * the icon's place. SetKind pushes the values from InfoOf through the base button's setters, while
 * SetGlyph keeps its own copy of a bitmap and has ShowGlyph display it. Standard icon and copied
 * bitmap share one icon slot, so the later call wins.
 */
#include "platform/ui/bit_btn.h"

#include <QPushButton>
#include <QStyle>

#include "platform/ui/glyph.h"
#include "platform/ui/qt_app.h"

namespace ui {

namespace {

struct KindInfo {
    const char* caption;
    TModalResult result;
    QStyle::StandardPixmap icon;
};

KindInfo InfoOf(TBitBtnKind kind) {
    switch (kind) {
    case bkOK: return {"OK", mrOk, QStyle::SP_DialogOkButton};
    case bkCancel: return {"Cancel", mrCancel, QStyle::SP_DialogCancelButton};
    case bkHelp: return {"&Help", mrNone, QStyle::SP_DialogHelpButton};
    case bkYes: return {"&Yes", mrYes, QStyle::SP_DialogYesButton};
    case bkNo: return {"&No", mrNo, QStyle::SP_DialogNoButton};
    case bkClose: return {"&Close", mrNone, QStyle::SP_DialogCloseButton};
    case bkAbort: return {"Abort", mrAbort, QStyle::SP_DialogAbortButton};
    case bkRetry: return {"&Retry", mrRetry, QStyle::SP_DialogRetryButton};
    case bkIgnore: return {"&Ignore", mrIgnore, QStyle::SP_DialogIgnoreButton};
    case bkAll: return {"&All", 8, QStyle::SP_DialogYesToAllButton};
    default: return {"", mrNone, QStyle::SP_CustomBase};
    }
}

}  // namespace

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {}

TBitBtn::~TBitBtn() = default;

void TBitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    // Custom only records the kind: caption, result, icon and an earlier glyph stay as they were.
    if (kind == bkCustom) return;
    KindInfo info = InfoOf(kind);
    // Both flags are written each time, so going from OK to Cancel also takes Default away.
    SetDefault(kind == bkOK || kind == bkYes);
    SetCancel(kind == bkCancel || kind == bkNo);
    SetModalResult(info.result);
    SetCaption(info.caption);
    glyph_.reset();
    static_cast<QPushButton*>(Widget())->setIcon(Widget()->style()->standardIcon(info.icon));
}

void TBitBtn::SetGlyph(const TBitmap* glyph) {
    if (glyph == nullptr || glyph->Empty()) {
        glyph_.reset();
        static_cast<QPushButton*>(Widget())->setIcon(QIcon());
        return;
    }
    if (!glyph_) glyph_ = std::make_unique<TBitmap>();
    glyph_->Assign(glyph);
    ShowGlyph();
}

// Precondition: glyph_ is set, which SetGlyph sees to before calling.
void TBitBtn::ShowGlyph() { static_cast<QPushButton*>(Widget())->setIcon(detail::GlyphIcon(*glyph_)); }

}  // namespace ui
