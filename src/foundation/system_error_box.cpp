/*
 * Both boxes end in one MessageBoxA call; the UTF-16 one passes a fixed non-negative code, so the
 * last error plays no part in it.
 */
#include "foundation/system_error_box.h"

#include <string>

#include "foundation/logerr.h"
#include "platform/runtime/errors.h"
#include "platform/ui/system_box.h"

void SystemErrorBox(const char* text, int code) {
    // Read first, before later calls can replace it.
    const uint32_t error = code < 0 ? rt::GetLastError() : static_cast<uint32_t>(code);
    const std::string caption = rt::SystemErrorLine(error);
    ui::MessageBoxA(nullptr, text != nullptr ? text : "", caption.c_str(), ui::MB_ICONERROR);
}

void Utf16FileBox(const std::string& path) {
    SystemErrorBox(TLogerr::Utf16Note(path).c_str(), static_cast<int>(rt::ERROR_INVALID_DATA));
}
