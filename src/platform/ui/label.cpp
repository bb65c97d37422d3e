/*
 * Wraps a QLabel and keeps its look and its size apart: ApplyLook pushes alignment, wrapping and
 * colours to the widget, AdjustSize fits the bounds to the caption. Setters and change hooks call
 * the one or both that the change affects. Setting bounds can lead back into AdjustSize through
 * BoundsChanged, so a flag blocks the inner call.
 */
#include "platform/ui/label.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>

#include "platform/ui/graphics_qt.h"
#include "platform/ui/qt_app.h"

namespace ui {

namespace {

// A press on a label belongs to the label, not to its parents as well.
class LabelWidget : public QLabel {
protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
};

}  // namespace

TLabel::TLabel(TComponent* owner) : TControl(owner, detail::NewWidget<LabelWidget>()), canvas_(Widget()) {
    auto* label = static_cast<QLabel*>(Widget());
    // Plain text shows markup characters as typed. With margins and indent at zero, the measured
    // size of the text is the size the label needs.
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(0, 0, 0, 0);
    label->setMargin(0);
    label->setIndent(0);
    SetParentColor(true);
    SetBounds(0, 0, 65, 13);
    ApplyLook();
}

// The font is copied in on each call, so a measurement taken after a font change uses the new one.
TCanvas* TLabel::Canvas() {
    canvas_.Font = Font();
    return &canvas_;
}

void TLabel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    ApplyLook();
}

void TLabel::SetWordWrap(bool wordWrap) {
    wordWrap_ = wordWrap;
    ApplyLook();
    AdjustSize();
}

void TLabel::SetTransparent(bool transparent) {
    transparent_ = transparent;
    ApplyLook();
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustSize();
}

void TLabel::CaptionChanged() {
    static_cast<QLabel*>(Widget())->setText(detail::ToQt(Caption()));
    AdjustSize();
}

void TLabel::StyleChanged() {
    ApplyLook();
    AdjustSize();
}

// A new width can break a wrapped text into more or fewer lines, so the height has to follow.
void TLabel::BoundsChanged() {
    if (wordWrap_) AdjustSize();
}

void TLabel::ApplyLook() {
    auto* label = static_cast<QLabel*>(Widget());
    Qt::Alignment h = alignment_ == taCenter         ? Qt::AlignHCenter
                      : alignment_ == taRightJustify ? Qt::AlignRight
                                                     : Qt::AlignLeft;
    label->setAlignment(h | Qt::AlignTop);
    label->setWordWrap(wordWrap_);
    // The label paints a background only when it is opaque and has a colour of its own; otherwise
    // the parent shows through.
    bool fill = !transparent_ && !ParentColor();
    label->setAutoFillBackground(fill);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ToQColor(Font().Color));
    if (fill) palette.setColor(QPalette::Window, ToQColor(Color()));
    label->setPalette(palette);
}

void TLabel::AdjustSize() {
    // A label without text keeps the bounds its form gave it: shrunk to nothing, it would
    // leave no width for the text a word-wrapped label is given later.
    if (!autoSize_ || adjusting_ || Caption().empty()) return;
    adjusting_ = true;
    const QFontMetrics metrics(DrawnFont(Font(), Widget()), Widget());
    QString text = detail::ToQt(Caption());
    if (wordWrap_) {
        // The width is fixed and 100000 merely leaves room to grow: three lines of 13 pixels give
        // a height of 39. The height never falls below one line.
        QRect r = metrics.boundingRect(QRect(0, 0, std::max(Width(), 1), 100000), Qt::TextWordWrap, text);
        SetHeight(std::max(r.height(), metrics.height()));
    } else {
        // The same measure the label's canvas gives the program.
        TCanvas* canvas = Canvas();
        SetBounds(Left(), Top(), canvas->TextWidth(Caption()), canvas->TextHeight(Caption().empty() ? "X" : Caption()));
    }
    adjusting_ = false;
}

}  // namespace ui
