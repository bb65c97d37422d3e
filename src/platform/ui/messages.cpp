/*
 * Gives the program's controls window handles and answers window calls for them and for other
 * programs' top-level windows. A handle is either a key in one map from handle to control or an X
 * window id with a tag bit, and DesktopWindowOf tells the two apart. Lookups by title, class or
 * order build the window list afresh through TopLevelWindows, so nothing is cached between calls.
 * Messages to a control go straight to its Perform, and DefaultDispatch holds the fallback
 * behaviour for close and paint.
 */
#include "platform/ui/messages.h"

#include <cxxabi.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

#include "platform/runtime/files.h"
#include "platform/ui/desktop_windows.h"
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
    // HWND_BROADCAST is 0xFFFF, so the first handle, 0x10000, is already past it.
    static uintptr_t next = 0x10000;
    return next;
}

}  // namespace

// Handles count up by 4 (0x10000, 0x10004 and so on) and a dropped value is not given out again,
// so a stale handle finds no control instead of a newer one.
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

// WM_CLOSE on a control that is not a form does nothing. The control must not be null, since
// WM_PAINT calls it directly.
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
    // The demangler allocates its result with malloc, hence free as the deleter. If demangling
    // fails, the mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Returns a copy, because a message handler may open or close forms while the caller is still
// looping.
std::vector<TForm*> FormsSnapshot() { return detail::TopLevelForms(); }

// Compares addresses only and never looks into the form, so it can be asked about a pointer whose
// form has since been destroyed.
bool StillAForm(TForm* form) {
    const auto& forms = detail::TopLevelForms();
    return std::find(forms.begin(), forms.end(), form) != forms.end();
}

// Another program's window: its X window under a tag that no handle of ours carries.
static_assert(sizeof(uintptr_t) == 8, "a desktop handle keeps the X window in its low 32 bits");
constexpr uintptr_t DesktopTag = uintptr_t{1} << 40;

// X window 0x3A00007, for example, becomes handle 0x10003A00007.
HWND DesktopHandle(detail::NativeWindow window) { return reinterpret_cast<HWND>(DesktopTag | window); }

std::optional<detail::NativeWindow> DesktopWindowOf(HWND handle) {
    const auto value = reinterpret_cast<uintptr_t>(handle);
    // Everything above the low 32 bits must equal the tag exactly. Our own handles, null and
    // HWND_BROADCAST lack it and give no value.
    if ((value & ~uintptr_t{0xFFFFFFFF}) != DesktopTag) return std::nullopt;
    return static_cast<detail::NativeWindow>(value);
}

// The top-level windows in walk order: the desktop's list where there is one, our own
// windows among them by their own handles, then ours it does not show (hidden ones) in
// creation order.
std::vector<HWND> TopLevelWindows() {
    std::vector<TForm*> forms = FormsSnapshot();
    std::vector<HWND> windows;
    if (const auto clients = detail::DesktopClientList()) {
        for (const detail::NativeWindow client : *clients) {
            auto own = std::find_if(forms.begin(), forms.end(),
                                    [&](TForm* form) { return detail::NativeWindowOf(form->Widget()) == client; });
            if (own == forms.end()) {
                windows.push_back(DesktopHandle(client));
            } else {
                windows.push_back((*own)->Handle());
                // Taking the form out here keeps it from being listed a second time by the loop
                // below.
                forms.erase(own);
            }
        }
    }
    for (TForm* form : forms) windows.push_back(form->Handle());
    return windows;
}

std::string TitleOf(HWND window) {
    if (const auto desktop = DesktopWindowOf(window)) return detail::DesktopWindowTitle(*desktop);
    TWinControl* control = detail::ControlOfHandle(window);
    return control == nullptr ? std::string() : control->Caption();
}

// Another program's window has no class of the class library's.
bool Matches(HWND window, const char* className, const char* windowName) {
    TWinControl* control = detail::ControlOfHandle(window);
    if (className != nullptr && (control == nullptr || strcasecmp(ClassNameOf(control).c_str(), className) != 0))
        return false;
    return windowName == nullptr || strcasecmp(TitleOf(window).c_str(), windowName) == 0;
}

}  // namespace

intptr_t SendMessageA(HWND window, unsigned msg, uintptr_t wParam, intptr_t lParam) {
    if (window == HWND_BROADCAST) {
        for (TForm* form : FormsSnapshot()) {
            // A handler run for an earlier form may have destroyed this one, so the list is asked
            // again before each call.
            if (StillAForm(form)) form->Perform(msg, wParam, lParam);
        }
        return 0;
    }
    if (const auto desktop = DesktopWindowOf(window)) {
        // A window gone from the list may have handed its id on to another.
        if (msg == WM_CLOSE && IsWindow(window)) detail::AskDesktopWindowToClose(*desktop);
        return 0;
    }
    TWinControl* control = detail::ControlOfHandle(window);
    return control == nullptr ? 0 : control->Perform(msg, wParam, lParam);
}

bool SendNotifyMessageA(HWND window, unsigned msg, uintptr_t wParam, intptr_t lParam) {
    // Another program's window has no control here, so it is refused before SendMessageA and does
    // not get even WM_CLOSE.
    if (window != HWND_BROADCAST && detail::ControlOfHandle(window) == nullptr) return false;
    SendMessageA(window, msg, wParam, lParam);
    return true;
}

HWND FindWindowA(const char* className, const char* windowName) {
    for (HWND window : TopLevelWindows()) {
        if (Matches(window, className, windowName)) return window;
    }
    return nullptr;
}

HWND GetWindow(HWND window, unsigned command) {
    const std::vector<HWND> windows = TopLevelWindows();
    // front and back below need at least one window.
    if (windows.empty()) return nullptr;
    // The first and last commands ignore the window passed in; next and previous start from it.
    if (command == GW_HWNDFIRST) return windows.front();
    if (command == GW_HWNDLAST) return windows.back();
    auto it = std::find(windows.begin(), windows.end(), window);
    // The list is new on each call, so a window that closed during a walk ends the walk with null.
    if (it == windows.end()) return nullptr;
    if (command == GW_HWNDNEXT) return ++it == windows.end() ? nullptr : *it;
    if (command == GW_HWNDPREV) return it == windows.begin() ? nullptr : *--it;
    return nullptr;
}

int GetWindowTextA(HWND window, char* buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0) return 0;
    const std::string text = TitleOf(window);
    // One byte is kept for the terminator: "Hello" with maxCount 5 is cut to "Hell" and 4 is
    // returned. With maxCount 1 only the terminator is written.
    const size_t count = std::min(text.size(), static_cast<size_t>(maxCount - 1));
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

bool IsWindow(HWND window) {
    // For our own handles any control with a handle counts, not just forms.
    if (!DesktopWindowOf(window)) return detail::ControlOfHandle(window) != nullptr;
    const std::vector<HWND> windows = TopLevelWindows();
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

uint32_t GetWindowThreadProcessId(HWND window, uint32_t* processId) {
    const bool ours = !DesktopWindowOf(window) && IsWindow(window);
    const uint32_t id = ours ? static_cast<uint32_t>(rt::ProcessId()) : 0;
    if (processId != nullptr) *processId = id;
    return id;
}

bool ShowWindow(HWND window, int command) {
    TWinControl* control = detail::ControlOfHandle(window);
    if (control == nullptr) return false;
    bool wasVisible = control->Visible();
    control->SetVisible(command != SW_HIDE);
    // The result is the visibility before the call, not success: showing a hidden window returns
    // false, just as an unknown handle does. Any command other than SW_HIDE shows the window.
    return wasVisible;
}

}  // namespace ui
