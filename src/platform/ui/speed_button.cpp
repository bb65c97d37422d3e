/*
 * Wraps a QToolButton as a control: the Qt button's clicks go to Click, while the flat state,
 * glyph and caption are passed on to the widget.
 */
#include "platform/ui/speed_button.h"

#include <QToolButton>

#include "platform/ui/glyph.h"
#include "platform/ui/qt_app.h"

namespace ui {

TSpeedButton::TSpeedButton(TComponent* owner) : TControl(owner, detail::NewWidget<QToolButton>()) {
    SetBounds(0, 0, 23, 22);
    auto* button = static_cast<QToolButton*>(Widget());
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QObject::connect(button, &QToolButton::clicked, SignalContext(), [this] { Click(); });
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetFlat(bool flat) {
    flat_ = flat;
    static_cast<QToolButton*>(Widget())->setAutoRaise(flat);
}

void TSpeedButton::SetGlyph(const TBitmap* glyph) {
    auto* button = static_cast<QToolButton*>(Widget());
    if (glyph == nullptr || glyph->Empty()) {
        glyph_.reset();
        button->setIcon(QIcon());
        return;
    }
    // The bitmap made for the first glyph is reused for later ones, so Glyph() returns the same
    // pointer until a null or empty glyph drops it.
    if (!glyph_) glyph_ = std::make_unique<TBitmap>();
    glyph_->Assign(glyph);
    button->setIcon(detail::GlyphIcon(*glyph_));
}

void TSpeedButton::CaptionChanged() { static_cast<QToolButton*>(Widget())->setText(detail::ToQt(Caption())); }

}  // namespace ui
