#include "platform/ui/messages.h"

#include <cxxabi.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>

#include "platform/ui/form.h"
#include "platform/ui/handles.h"

namespace ui {

namespace detail {

namespace {

std::map<HWND, TWinControl*>& Handles() {
    static std::map<HWND, TWinControl*> handles;
    return handles;
}

// Handle values start well above HWND_BROADCAST, so no handle is ever mistaken for it.
uintptr_t& NextHandleValue() {
    static uintptr_t next = 0x10000;
    return next;
}

}  // namespace

HWND NewHandle(TWinControl* control) {
    uintptr_t value = NextHandleValue();
    NextHandleValue() += 4;
    HWND handle = reinterpret_cast<HWND>(value);
    Handles()[handle] = control;
    return handle;
}

void DropHandle(HWND handle) { Handles().erase(handle); }

TWinControl* ControlOfHandle(HWND handle) {
    auto it = Handles().find(handle);
    return it == Handles().end() ? nullptr : it->second;
}

std::vector<TForm*>& TopLevelForms() {
    static std::vector<TForm*> forms;
    return forms;
}

void DefaultDispatch(TWinControl* control, TMessage& message) {
    switch (message.Msg) {
    case WM_CLOSE:
        if (auto* form = dynamic_cast<TForm*>(control)) form->Close();
        break;
    case WM_PAINT: control->Repaint(); break;
    default: break;
    }
}

}  // namespace detail

namespace {

// The form's class name as the class library would give it: the C++ class without its
// namespace, for example "TOrvWin".
std::string ClassNameOf(const TWinControl* control) {
    int status = 0;
    const char* mangled = typeid(*control).name();
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::vector<TForm*> FormsSnapshot() { return detail::TopLevelForms(); }

bool StillAForm(TForm* form) {
    const auto& forms = detail::TopLevelForms();
    return std::find(forms.begin(), forms.end(), form) != forms.end();
}

}  // namespace

intptr_t SendMessageA(HWND window, unsigned msg, uintptr_t wParam, intptr_t lParam) {
    if (window == HWND_BROADCAST) {
        for (TForm* form : FormsSnapshot()) {
            if (StillAForm(form)) form->Perform(msg, wParam, lParam);
        }
        return 0;
    }
    TWinControl* control = detail::ControlOfHandle(window);
    return control == nullptr ? 0 : control->Perform(msg, wParam, lParam);
}

bool SendNotifyMessageA(HWND window, unsigned msg, uintptr_t wParam, intptr_t lParam) {
    if (window != HWND_BROADCAST && detail::ControlOfHandle(window) == nullptr) return false;
    SendMessageA(window, msg, wParam, lParam);
    return true;
}

HWND FindWindowA(const char* className, const char* windowName) {
    for (TForm* form : detail::TopLevelForms()) {
        if (className != nullptr && strcasecmp(ClassNameOf(form).c_str(), className) != 0) continue;
        if (windowName != nullptr && strcasecmp(form->Caption().c_str(), windowName) != 0) continue;
        return form->Handle();
    }
    return nullptr;
}

HWND GetWindow(HWND window, unsigned command) {
    const auto& forms = detail::TopLevelForms();
    if (forms.empty()) return nullptr;
    if (command == GW_HWNDFIRST) return forms.front()->Handle();
    if (command == GW_HWNDLAST) return forms.back()->Handle();
    auto it = std::find_if(forms.begin(), forms.end(), [&](TForm* f) { return f->Handle() == window; });
    if (it == forms.end()) return nullptr;
    if (command == GW_HWNDNEXT) return ++it == forms.end() ? nullptr : (*it)->Handle();
    if (command == GW_HWNDPREV) return it == forms.begin() ? nullptr : (*--it)->Handle();
    return nullptr;
}

int GetWindowTextA(HWND window, char* buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0) return 0;
    buffer[0] = '\0';
    TWinControl* control = detail::ControlOfHandle(window);
    if (control == nullptr) return 0;
    const std::string& text = control->Caption();
    size_t count = std::min(text.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

bool IsWindow(HWND window) { return detail::ControlOfHandle(window) != nullptr; }

bool ShowWindow(HWND window, int command) {
    TWinControl* control = detail::ControlOfHandle(window);
    if (control == nullptr) return false;
    bool wasVisible = control->Visible();
    control->SetVisible(command != SW_HIDE);
    return wasVisible;
}

}  // namespace ui
