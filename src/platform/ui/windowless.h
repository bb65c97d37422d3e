// Internal: a control without a window of its own (an image with no picture to show) has no
// widget on screen, so Qt's paint pass and its geometry bookkeeping never visit it: a scene
// moves one such control with each of its objects at every tick. The mouse finds it here,
// through the widget beneath, as a parent finds its graphic controls in the class library.
#pragma once

class QEvent;
class QRect;
class QWidget;

namespace ui {
class TControl;
}

namespace ui::detail {

// Hands a press, release, context menu, hint request or cursor move that lands on a
// windowless control to that control; true when the event was taken.
bool RouteToWindowless(QWidget* receiver, QEvent* event);

// A windowless control that lay at `before` changed its place, visibility, cursor or life:
// the cursor of a mouse resting on the old or the new place follows when the event loop
// next runs. A tick moves a hundred of them, so anywhere else this costs a comparison.
void WindowlessChanged(const TControl* control, const QRect& before);

}  // namespace ui::detail
