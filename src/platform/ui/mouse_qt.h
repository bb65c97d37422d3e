// Internal: Qt's mouse buttons and modifiers as the layer's.
#pragma once

#include <Qt>

#include "platform/ui/control.h"

namespace ui::detail {

// Any button other than right and middle, including no button and the extra side buttons, counts
// as the left one.
inline TMouseButton ButtonOf(Qt::MouseButton button) {
    switch (button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

// Joins keys and held buttons into one set of bits: Shift with the left button down gives ssShift
// | ssLeft.
inline TShiftState ShiftOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState s = 0;
    if (modifiers & Qt::ShiftModifier) s |= ssShift;
    if (modifiers & Qt::AltModifier) s |= ssAlt;
    if (modifiers & Qt::ControlModifier) s |= ssCtrl;
    if (buttons & Qt::LeftButton) s |= ssLeft;
    if (buttons & Qt::RightButton) s |= ssRight;
    if (buttons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

}  // namespace ui::detail
