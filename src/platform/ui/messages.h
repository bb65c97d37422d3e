// Window messages and the window walk over the desktop's top-level windows. Messages sent
// to this program's windows run the receiver's window procedure at once, inside the
// sender's call.
#pragma once

#include <cstdint>

#include "platform/ui/control.h"

namespace ui {

constexpr unsigned WM_NULL = 0x0000;
constexpr unsigned WM_PAINT = 0x000F;
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_ERASEBKGND = 0x0014;
constexpr unsigned WM_SHOWWINDOW = 0x0018;
constexpr unsigned WM_USER = 0x0400;

constexpr unsigned GW_HWNDFIRST = 0;
constexpr unsigned GW_HWNDLAST = 1;
constexpr unsigned GW_HWNDNEXT = 2;
constexpr unsigned GW_HWNDPREV = 3;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;

// Every top-level window of this program.
inline HWND const HWND_BROADCAST = reinterpret_cast<HWND>(uintptr_t{0xFFFF});

// Runs the window procedure of the window (of each of this program's top-level windows for
// HWND_BROADCAST) and returns its result. Another program's window gets only WM_CLOSE, as a
// request to close such as its window manager makes, and only while the window manager
// still lists it; every other message to it does nothing. The result is then 0, as it is
// for a handle that is no window.
intptr_t SendMessageA(HWND window, unsigned msg, uintptr_t wParam, intptr_t lParam);
// The same, synchronously as well (every window here belongs to the one UI thread); false
// for a handle that is not one of ours.
bool SendNotifyMessageA(HWND window, unsigned msg, uintptr_t wParam, intptr_t lParam);

// Top-level windows are the windows of the window manager's client list (X11) in its order,
// this program's forms among them, then the forms it does not list (hidden ones) in creation
// order; without such a list, the program's forms alone. Null class and title match any
// window; otherwise both compare ignoring case (the class is the form's class name, for
// example "TOrvWin"; another program's window has none). Titles are cp1252.
HWND FindWindowA(const char* className, const char* windowName);
HWND GetWindow(HWND window, unsigned command);
// Copies at most maxCount - 1 characters and a NUL; returns the number copied.
int GetWindowTextA(HWND window, char* buffer, int maxCount);
// Another program's window is a window while the window manager lists it.
bool IsWindow(HWND window);
// The id of the thread that made the window; its process id goes to processId (when not
// null). Every window of this program belongs to its one user-interface thread, whose id is
// the process id. Both are 0 for a handle that is no window and for another program's
// window, of which nothing is known here.
uint32_t GetWindowThreadProcessId(HWND window, uint32_t* processId);
// Shows or hides one of this program's windows; any other handle is refused (false).
bool ShowWindow(HWND window, int command);

}  // namespace ui
