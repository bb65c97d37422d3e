// Internal: keys pass the form first when it previews them, then the control; Enter and
// Esc press the form's default and cancel buttons.
#pragma once

class QKeyEvent;
class QWidget;

namespace ui::detail {

// True when the event was swallowed.
bool RouteKeyPress(QWidget* target, QKeyEvent* event);

}  // namespace ui::detail
