// The system's own modal message boxes (MessageBoxA with no owner, ShowMessage).
#pragma once

#include <functional>
#include <string>

namespace ui {

constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_OKCANCEL = 0x01;
constexpr unsigned MB_YESNO = 0x04;
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONERROR = MB_ICONHAND;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Texts are cp1252 bytes. Returns the pressed button's id.
int MessageBoxA(void* owner, const char* text, const char* caption, unsigned flags);
void ShowMessage(const std::string& text);

// Tests answer system boxes here instead of a person: the hook sees every box and returns
// the button id. Without a hook, a real modal box is shown.
struct SystemBoxCall {
    std::string text;
    std::string caption;
    unsigned flags = 0;
};
void SetSystemBoxHook(std::function<int(const SystemBoxCall&)> hook);

}  // namespace ui
