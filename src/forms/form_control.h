// Controls a form makes in code: owned by the form, named, placed and put in their parent.
#pragma once

#include "platform/ui/control.h"

template <class Control>
Control* MakeControl(ui::TComponent* owner, const char* name, ui::TWinControl* parent, int left, int top, int width,
                     int height) {
    auto* made = new Control(owner);
    made->SetName(name);
    made->SetBounds(left, top, width, height);
    made->SetParent(parent);
    return made;
}
