// Seams for tests: the modal hook (modal.h), the message loop, pictures of forms.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/modal.h"

namespace ui {

class TControl;

// With a hook, Application->Run shows the main form, calls the hook instead of waiting for
// events, and returns when it returns.
void SetMessageLoopHook(std::function<void()> hook);
bool HasMessageLoopHook();
void RunMessageLoopHook();

// Renders the control (a form with its menu bar and children) and writes a PNG file at a
// host path. False when the file cannot be written.
bool GrabToPng(const TControl* control, const std::string& hostPath);

}  // namespace ui
