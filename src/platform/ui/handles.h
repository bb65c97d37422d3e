// Internal: window handles of this program's windowed controls.
#pragma once

#include <vector>

#include "platform/ui/control.h"

namespace ui {
class TForm;
}

namespace ui::detail {

HWND NewHandle(TWinControl* control);
void DropHandle(HWND handle);
TWinControl* ControlOfHandle(HWND handle);
// What TWinControl::Dispatch does with a message no override took.
void DefaultDispatch(TWinControl* control, TMessage& message);
// The program's top-level windows in creation order.
std::vector<TForm*>& TopLevelForms();

}  // namespace ui::detail
