/*
 * Draws a box, frame or two-pixel line through a paint callback on the control's widget. The
 * callback reads shape_ and style_ at each paint, so the setters only store the value and ask for
 * a repaint.
 */
#include "platform/ui/bevel.h"

#include "platform/ui/paint_widget.h"
#include "platform/ui/qt_app.h"

namespace ui {

TBevel::TBevel(TComponent* owner) : TControl(owner, detail::NewWidget<detail::PaintWidget>()) {
    // A frame lets clicks through to what lies under it.
    Widget()->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The cast holds because the base constructor was handed a PaintWidget. The callback captures
    // this and takes the size anew each time, so it follows later resizing.
    static_cast<detail::PaintWidget*>(Widget())->paint = [this](QPainter& p) {
        QRect r(0, 0, Width(), Height());
        bool raised = style_ == bsRaised;
        QColor light(255, 255, 255);
        QColor dark(128, 128, 128);
        switch (shape_) {
        case bsBox: detail::DrawBevel(p, r, raised, 1); break;
        // Two nested one-pixel bevels of opposite style, the inner one moved in by a pixel on each
        // side, make the outline look like a groove or a ridge.
        case bsFrame:
            detail::DrawBevel(p, r, !raised, 1);
            detail::DrawBevel(p, r.adjusted(1, 1, -1, -1), raised, 1);
            break;
        // Each line shape is a light and a dark line side by side: raised puts the light one
        // first, lowered the dark one.
        case bsTopLine:
            p.setPen(raised ? light : dark);
            p.drawLine(0, 0, Width() - 1, 0);
            p.setPen(raised ? dark : light);
            p.drawLine(0, 1, Width() - 1, 1);
            break;
        case bsBottomLine:
            p.setPen(raised ? light : dark);
            // At a height of 50 the two lines fall on rows 48 and 49, the last inside the control.
            p.drawLine(0, Height() - 2, Width() - 1, Height() - 2);
            p.setPen(raised ? dark : light);
            p.drawLine(0, Height() - 1, Width() - 1, Height() - 1);
            break;
        case bsLeftLine:
            p.setPen(raised ? light : dark);
            p.drawLine(0, 0, 0, Height() - 1);
            p.setPen(raised ? dark : light);
            p.drawLine(1, 0, 1, Height() - 1);
            break;
        case bsRightLine:
            p.setPen(raised ? light : dark);
            p.drawLine(Width() - 2, 0, Width() - 2, Height() - 1);
            p.setPen(raised ? dark : light);
            p.drawLine(Width() - 1, 0, Width() - 1, Height() - 1);
            break;
        case bsSpacer: break;
        }
    };
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape shape) {
    shape_ = shape;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle style) {
    style_ = style;
    Invalidate();
}

}  // namespace ui
