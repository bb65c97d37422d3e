/*
 * Answers display mode, device capability and session-ending calls from in-process state, without
 * changing the real screen. CurrentDisplayMode is the base for the rest: it reports the virtual
 * display if one is set, else Qt's primary screen. Enumeration and mode changes both work on
 * ListedModes, so a mode can be set only if it is also listed. Changes are written to the virtual
 * display alone, and exit requests pile up in a list until cleared.
 */
#include "platform/ui/display.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/runtime/errors.h"
#include "platform/ui/qt_app.h"

namespace ui {

namespace {

// Empty means the real screen is reported. The static lives inside the function, so it is built on
// first use whatever the order of static initialisation elsewhere.
std::optional<VirtualDisplay>& Virtual() {
    static std::optional<VirtualDisplay> display;
    return display;
}

std::vector<ExitWindowsRequest>& Requests() {
    static std::vector<ExitWindowsRequest> requests;
    return requests;
}

// The mode in force comes first and duplicates are skipped. With 800x600x32 current and Modes
// holding 800x600x32 and 1024x768x32, number 0 is 800x600 and number 1 is 1024x768; after a change
// to the latter the two swap numbers.
std::vector<DisplayMode> ListedModes() {
    std::vector<DisplayMode> modes{CurrentDisplayMode()};
    if (Virtual()) {
        for (const DisplayMode& m : Virtual()->Modes) {
            if (std::find(modes.begin(), modes.end(), m) == modes.end()) modes.push_back(m);
        }
    }
    return modes;
}

// Overwrites the whole record, so the caller must supply room for all 156 bytes, whatever its
// dmSize said before.
void Fill(DEVMODEA* record, const DisplayMode& mode) {
    std::memset(record, 0, sizeof *record);
    static constexpr char kDevice[] = "DISPLAY";
    std::memcpy(record->dmDeviceName, kDevice, sizeof kDevice);
    record->dmSpecVersion = 0x0401;
    record->dmSize = sizeof(DEVMODEA);
    record->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    record->dmLogPixels = 96;
    record->dmBitsPerPel = uint32_t(mode.BitsPerPixel);
    record->dmPelsWidth = uint32_t(mode.Width);
    record->dmPelsHeight = uint32_t(mode.Height);
    record->dmDisplayFrequency = 60;
}

// The records the system accepted over its versions end after the display frequency at the
// earliest.
constexpr uint16_t SmallestRecord = offsetof(DEVMODEA, dmICMMethod);
// CDS_FULLSCREEN is accepted but changes nothing in the outcome.
constexpr uint32_t KnownFlags = CDS_UPDATEREGISTRY | CDS_TEST | CDS_FULLSCREEN;

struct DeviceContextToken {};
// The address of this one object serves as the only valid device context; nothing is ever read
// through it.
DeviceContextToken& Token() {
    static DeviceContextToken token;
    return token;
}

}  // namespace

// Stores a copy, so later mode changes don't show in the caller's object.
void SetVirtualDisplay(const VirtualDisplay& display) { Virtual() = display; }

void ClearVirtualDisplay() { Virtual().reset(); }

DisplayMode CurrentDisplayMode() {
    if (Virtual()) return Virtual()->Current;
    // Qt knows no screens before its application object exists.
    detail::EnsureQtApplication();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return DisplayMode{0, 0, 32};
    QSize size = screen->size();
    return DisplayMode{size.width(), size.height(), screen->depth()};
}

bool EnumDisplaySettingsA(const char*, uint32_t modeNumber, DEVMODEA* mode) {
    if (mode == nullptr) return false;
    std::vector<DisplayMode> modes = ListedModes();
    // Has to precede the range check, which would refuse 0xFFFFFFFF as a mode number.
    if (modeNumber == ENUM_CURRENT_SETTINGS) {
        Fill(mode, CurrentDisplayMode());
        return true;
    }
    if (modeNumber >= modes.size()) return false;
    Fill(mode, modes[modeNumber]);
    return true;
}

int32_t ChangeDisplaySettingsA(DEVMODEA* mode, uint32_t flags) {
    if ((flags & ~KnownFlags) != 0) return DISP_CHANGE_BADFLAGS;
    if (mode == nullptr) return DISP_CHANGE_SUCCESSFUL;
    // Accepts sizes from 124 bytes (the end of dmDisplayFrequency) to the full 156.
    if (mode->dmSize < SmallestRecord || mode->dmSize > sizeof(DEVMODEA)) return DISP_CHANGE_BADPARAM;

    DisplayMode current = CurrentDisplayMode();
    // Values not flagged in dmFields keep what is in force: with only DM_BITSPERPEL set to 16,
    // 800x600x32 becomes a request for 800x600x16. The frequency isn't looked at.
    DisplayMode wanted = current;
    if (mode->dmFields & DM_PELSWIDTH) wanted.Width = int(mode->dmPelsWidth);
    if (mode->dmFields & DM_PELSHEIGHT) wanted.Height = int(mode->dmPelsHeight);
    if (mode->dmFields & DM_BITSPERPEL) wanted.BitsPerPixel = int(mode->dmBitsPerPel);

    std::vector<DisplayMode> modes = ListedModes();
    if (std::find(modes.begin(), modes.end(), wanted) == modes.end()) return DISP_CHANGE_BADMODE;

    bool store = (flags & CDS_UPDATEREGISTRY) != 0;
    if (!Virtual()) return DISP_CHANGE_SUCCESSFUL;  // only the mode in force is listed
    VirtualDisplay& display = *Virtual();
    // Tested before the comparison with the current mode, so storing even the mode in force fails
    // while the registry is locked.
    if (store && display.RegistryLocked) return DISP_CHANGE_NOTUPDATED;
    if (wanted == current) return DISP_CHANGE_SUCCESSFUL;
    if (display.NeedsRestart) return DISP_CHANGE_RESTART;
    if (!(flags & CDS_TEST)) display.Current = wanted;
    return DISP_CHANGE_SUCCESSFUL;
}

HDC GetDC(const void*) { return reinterpret_cast<HDC>(&Token()); }

// There is nothing to free; 1 just confirms that the handle is the one GetDC gives out.
int ReleaseDC(const void*, HDC dc) { return dc == GetDC(nullptr) ? 1 : 0; }

int GetDeviceCaps(HDC dc, int index) {
    if (dc != GetDC(nullptr)) return 0;
    DisplayMode mode = CurrentDisplayMode();
    switch (index) {
    case HORZRES: return mode.Width;
    case VERTRES: return mode.Height;
    case BITSPIXEL: return mode.BitsPerPixel;
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
    }
}

bool ExitWindowsEx(uint32_t flags, uint32_t reason) {
    Requests().push_back(ExitWindowsRequest{flags, reason});
    rt::SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return false;
}

// The reference is to the live list: later requests show up in it and ClearExitWindowsRequests
// empties it.
const std::vector<ExitWindowsRequest>& ExitWindowsRequests() { return Requests(); }

void ClearExitWindowsRequests() { Requests().clear(); }

}  // namespace ui
