/*
 * Draws a panel from its stored properties each time its widget repaints. The setters only store a
 * value and call Invalidate, and PanelPainter later reads those values along with the current
 * caption, font and colour. DrawBevel is the shared routine for raised and lowered edges.
 */
#include "platform/ui/panel.h"

#include "platform/ui/graphics_qt.h"
#include "platform/ui/paint_widget.h"
#include "platform/ui/qt_app.h"

namespace ui {

namespace detail {

// Draws one ring per pixel of width, each a pixel further in than the last. The bottom and right
// lines come second, so their colour wins at the two corners they share with the top and left
// lines. A width of zero draws nothing.
void DrawBevel(QPainter& painter, QRect rect, bool raised, int width) {
    QColor light(255, 255, 255);
    QColor dark(128, 128, 128);
    for (int i = 0; i < width; ++i) {
        QRect r = rect.adjusted(i, i, -i - 1, -i - 1);
        painter.setPen(raised ? light : dark);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(raised ? dark : light);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
}

}  // namespace detail

struct PanelPainter {
    // Works from the outside in, with rect shrinking past each layer so that the caption gets what
    // is left. A 185 by 41 panel with a single border and one bevel of width 2 leaves 183 by 39,
    // then 179 by 35.
    static void Paint(const TPanel& panel, QPainter& painter) {
        QRect rect(0, 0, panel.Width(), panel.Height());
        painter.fillRect(rect, ToQColor(panel.EffectiveColor()));
        if (panel.borderStyle_ == bsSingle) {
            painter.setPen(Qt::black);
            // Qt draws a rectangle's outline one pixel beyond its width and height, so it is made
            // one smaller to stay inside.
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
            rect.adjust(1, 1, -1, -1);
        }
        for (TPanelBevel bevel : {panel.bevelOuter_, panel.bevelInner_}) {
            if (bevel == bvLowered || bevel == bvRaised)
                detail::DrawBevel(painter, rect, bevel == bvRaised, panel.bevelWidth_);
            // bvSpace draws nothing but still takes up its width.
            if (bevel != bvNone)
                rect.adjust(panel.bevelWidth_, panel.bevelWidth_, -panel.bevelWidth_, -panel.bevelWidth_);
        }
        if (panel.Caption().empty()) return;
        painter.setFont(ToQFont(panel.Font()));
        painter.setPen(ToQColor(panel.Font().Color));
        Qt::Alignment h = panel.alignment_ == taCenter         ? Qt::AlignHCenter
                          : panel.alignment_ == taRightJustify ? Qt::AlignRight
                                                               : Qt::AlignLeft;
        painter.drawText(rect, h | Qt::AlignVCenter, detail::ToQt(panel.Caption()));
    }
};

TPanel::TPanel(TComponent* owner) : TWinControl(owner, detail::NewWidget<detail::PaintWidget>()) {
    // The cast holds because the constructor has just made the widget as a PaintWidget.
    static_cast<detail::PaintWidget*>(Widget())->paint = [this](QPainter& p) { PanelPainter::Paint(*this, p); };
    SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelOuter(TPanelBevel bevel) {
    bevelOuter_ = bevel;
    Invalidate();
}

void TPanel::SetBevelInner(TPanelBevel bevel) {
    bevelInner_ = bevel;
    Invalidate();
}

void TPanel::SetBevelWidth(int width) {
    // Zero and negative widths become 1; use bvNone to have no bevel.
    bevelWidth_ = width < 1 ? 1 : width;
    Invalidate();
}

void TPanel::SetBorderStyle(TFormBorderStyle style) {
    // Any style other than bsSingle is stored as bsNone.
    borderStyle_ = style == bsSingle ? bsSingle : bsNone;
    Invalidate();
}

void TPanel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    Invalidate();
}

void TPanel::CaptionChanged() { Invalidate(); }

}  // namespace ui
