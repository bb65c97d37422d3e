// Internal: a control without a window of its own (an image with no picture to show) has no
// widget on screen, so Qt's paint pass and its geometry bookkeeping never visit it: a scene
// moves one such control with each of its objects at every tick. The mouse finds it here,
// through the widget beneath, as a parent finds its graphic controls in the class library.
#pragma once

class QEvent;
class QWidget;

namespace ui::detail {

// Hands a press, release, context menu, hint request or cursor move that lands on a
// windowless control to that control; true when the event was taken.
bool RouteToWindowless(QWidget* receiver, QEvent* event);

}  // namespace ui::detail
