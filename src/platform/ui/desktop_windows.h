// Internal: the desktop's top-level windows as the window manager lists them (X11). Where
// there is no such list (another platform, no window manager keeping one) the window walk
// sees this program's own windows only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace ui::detail {

using NativeWindow = uint32_t;

// The windows of the window manager's client list in its order (the order they were
// mapped), this program's own among them; none where there is no such list.
std::optional<std::vector<NativeWindow>> DesktopClientList();
// The window's title (_NET_WM_NAME, else WM_NAME) in cp1252; "" for none or a window gone.
std::string DesktopWindowTitle(NativeWindow window);
// Asks the window to close as a window manager would: WM_DELETE_WINDOW where the window
// takes part in that protocol, else _NET_CLOSE_WINDOW to the window manager.
void AskDesktopWindowToClose(NativeWindow window);
// The X window of a top-level widget; 0 when it has none.
NativeWindow NativeWindowOf(const QWidget* widget);

}  // namespace ui::detail
