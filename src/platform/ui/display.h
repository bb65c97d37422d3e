// Display settings, device capabilities and the reboot request, as stand-ins that never
// touch the real machine: the screen is reported as it is (or as the virtual screen tests
// configure), a mode it cannot take is refused as the system would refuse it, and a
// reboot request is only recorded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ui {

// The system's display mode record, field for field (156 bytes).
struct DEVMODEA {
    uint8_t dmDeviceName[32];
    uint16_t dmSpecVersion;
    uint16_t dmDriverVersion;
    uint16_t dmSize;
    uint16_t dmDriverExtra;
    uint32_t dmFields;
    int32_t dmPositionX;
    int32_t dmPositionY;
    uint32_t dmDisplayOrientation;
    uint32_t dmDisplayFixedOutput;
    int16_t dmColor;
    int16_t dmDuplex;
    int16_t dmYResolution;
    int16_t dmTTOption;
    int16_t dmCollate;
    uint8_t dmFormName[32];
    uint16_t dmLogPixels;
    uint32_t dmBitsPerPel;
    uint32_t dmPelsWidth;
    uint32_t dmPelsHeight;
    uint32_t dmDisplayFlags;
    uint32_t dmDisplayFrequency;
    uint32_t dmICMMethod;
    uint32_t dmICMIntent;
    uint32_t dmMediaType;
    uint32_t dmDitherType;
    uint32_t dmReserved1;
    uint32_t dmReserved2;
    uint32_t dmPanningWidth;
    uint32_t dmPanningHeight;
};
static_assert(sizeof(DEVMODEA) == 156);
static_assert(offsetof(DEVMODEA, dmSize) == 36);
static_assert(offsetof(DEVMODEA, dmFields) == 40);
static_assert(offsetof(DEVMODEA, dmBitsPerPel) == 104);
static_assert(offsetof(DEVMODEA, dmPelsWidth) == 108);
static_assert(offsetof(DEVMODEA, dmPelsHeight) == 112);
static_assert(offsetof(DEVMODEA, dmDisplayFrequency) == 120);

constexpr uint32_t DM_BITSPERPEL = 0x00040000;
constexpr uint32_t DM_PELSWIDTH = 0x00080000;
constexpr uint32_t DM_PELSHEIGHT = 0x00100000;
constexpr uint32_t DM_DISPLAYFREQUENCY = 0x00400000;

constexpr uint32_t CDS_UPDATEREGISTRY = 0x01;
constexpr uint32_t CDS_TEST = 0x02;
constexpr uint32_t CDS_FULLSCREEN = 0x04;

constexpr int32_t DISP_CHANGE_SUCCESSFUL = 0;
constexpr int32_t DISP_CHANGE_RESTART = 1;
constexpr int32_t DISP_CHANGE_FAILED = -1;
constexpr int32_t DISP_CHANGE_BADMODE = -2;
constexpr int32_t DISP_CHANGE_NOTUPDATED = -3;
constexpr int32_t DISP_CHANGE_BADFLAGS = -4;
constexpr int32_t DISP_CHANGE_BADPARAM = -5;

constexpr uint32_t ENUM_CURRENT_SETTINGS = 0xFFFFFFFF;

// One mode a screen can show.
struct DisplayMode {
    int Width = 0;
    int Height = 0;
    int BitsPerPixel = 32;
    bool operator==(const DisplayMode&) const = default;
};

// A screen that tests configure in place of the real one. ChangeDisplaySettingsA applies a
// listed mode to it (or asks for a restart first, when NeedsRestart is set, and then leaves
// it as it is), and storing a mode fails when RegistryLocked is set.
struct VirtualDisplay {
    DisplayMode Current;
    std::vector<DisplayMode> Modes;  // the current mode always counts as one
    bool NeedsRestart = false;
    bool RegistryLocked = false;
};
void SetVirtualDisplay(const VirtualDisplay& display);
void ClearVirtualDisplay();
// The real screen's mode (the primary screen's size and depth), or the virtual one's.
DisplayMode CurrentDisplayMode();

// ENUM_CURRENT_SETTINGS or a mode number; false past the last mode. The real screen lists
// only the mode it shows. device is ignored (one display).
bool EnumDisplaySettingsA(const char* device, uint32_t modeNumber, DEVMODEA* mode);
// Null restores the registry's mode (nothing to do: success). Unknown flag bits:
// DISP_CHANGE_BADFLAGS; a record of the wrong size: DISP_CHANGE_BADPARAM; a mode not listed:
// DISP_CHANGE_BADMODE; the mode in force, or CDS_TEST of a listed one: success.
int32_t ChangeDisplaySettingsA(DEVMODEA* mode, uint32_t flags);

// Device contexts exist only to ask for capabilities.
struct HDC__;
using HDC = HDC__*;
HDC GetDC(const void* window);
int ReleaseDC(const void* window, HDC dc);

constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
// The current mode's width, height and depth; one plane; 96 pixels per inch; 0 otherwise.
int GetDeviceCaps(HDC dc, int index);

constexpr uint32_t EWX_LOGOFF = 0x00;
constexpr uint32_t EWX_SHUTDOWN = 0x01;
constexpr uint32_t EWX_REBOOT = 0x02;
constexpr uint32_t EWX_FORCE = 0x04;
constexpr uint32_t EWX_POWEROFF = 0x08;
// The program may not end the session: the request is recorded and refused as for a
// process without the shutdown privilege (false, last error 1314).
constexpr uint32_t ERROR_PRIVILEGE_NOT_HELD = 1314;
bool ExitWindowsEx(uint32_t flags, uint32_t reason);
struct ExitWindowsRequest {
    uint32_t Flags = 0;
    uint32_t Reason = 0;
};
const std::vector<ExitWindowsRequest>& ExitWindowsRequests();
void ClearExitWindowsRequests();

}  // namespace ui
