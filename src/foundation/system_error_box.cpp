#include "foundation/system_error_box.h"

#include <string>

#include "platform/runtime/errors.h"
#include "platform/ui/system_box.h"

void SystemErrorBox(const char* text, int code) {
    const uint32_t error = code < 0 ? rt::GetLastError() : static_cast<uint32_t>(code);
    std::string caption = rt::SystemErrorText(error);
    // The system's texts end in a line break, which a caption cannot show.
    while (!caption.empty() && (caption.back() == '\n' || caption.back() == '\r')) caption.pop_back();
    ui::MessageBoxA(nullptr, text != nullptr ? text : "", caption.c_str(), ui::MB_ICONERROR);
}
