/*
 * Fixes the window size from the configured resolution and, if the screen is too small or has too
 * few colours, tries to change the display mode. CheckResolution first tests the new mode, then
 * applies it, and returns false where the start-up should end. FindTaskbar looks up the taskbar
 * for the height now in force.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/orv_win.h"
#include "app/temporary_box.h"
#include "foundation/common_messages.h"
#include "foundation/config.h"
#include "foundation/messages.h"
#include "foundation/msg_box.h"
#include "platform/ui/display.h"
#include "platform/ui/messages.h"

namespace {

constexpr int MinimumDepth = 8;
constexpr int FallbackDepth = 16;
constexpr int TaskbarScreenHeight = 600;

}  // namespace

bool TOrvWin::CheckResolution() {
    int width = DefaultScreenWidth;
    int height = DefaultScreenHeight;
    // Parts that sscanf cannot read keep their defaults: "1024x" changes only the width.
    std::sscanf(AppConfig.Get(CfgResolution), "%dx%d", &width, &height);
    ui::TSizeConstraints constraints;
    // Equal minimum and maximum values keep the user from resizing the window.
    constraints.MinWidth = constraints.MaxWidth = width;
    constraints.MinHeight = constraints.MaxHeight = height;
    SetConstraints(constraints);

    ui::HDC dc = ui::GetDC(nullptr);
    const int depth = ui::GetDeviceCaps(dc, ui::BITSPIXEL);
    const int screenWidth = ui::GetDeviceCaps(dc, ui::HORZRES);
    const int screenHeight = ui::GetDeviceCaps(dc, ui::VERTRES);
    ui::ReleaseDC(nullptr, dc);
    if (screenWidth >= width && screenHeight >= height && depth >= MinimumDepth) return true;

    ui::DEVMODEA mode;
    std::memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    mode.dmFields = ui::DM_BITSPERPEL | ui::DM_PELSWIDTH | ui::DM_PELSHEIGHT;
    // A depth that already suffices is kept; a 4-bit screen asks for 16.
    mode.dmBitsPerPel = static_cast<uint32_t>(depth >= MinimumDepth ? depth : FallbackDepth);
    // No dimension is made smaller: a 1280x720 screen and a 1024x768 window ask for 1280x768.
    mode.dmPelsWidth = static_cast<uint32_t>(std::max(screenWidth, width));
    mode.dmPelsHeight = static_cast<uint32_t>(std::max(screenHeight, height));

    const std::string caption = CommonMessages->Get(CmResolutionCaption);
    auto box = [&](unsigned n, int buttons = BbOk) {
        return ShowTemporaryBox(this, CommonMessages->Get(n), caption, buttons, BiError);
    };
    bool refused = false;
    // CDS_TEST only asks whether the mode would work; the screen does not change yet.
    switch (ui::ChangeDisplaySettingsA(&mode, ui::CDS_TEST)) {
    case ui::DISP_CHANGE_BADFLAGS:
        box(CmResolutionBadRequest);
        refused = true;
        break;
    case ui::DISP_CHANGE_BADMODE:
        box(CmResolutionBadMode);
        refused = true;
        break;
    case ui::DISP_CHANGE_FAILED:
        box(CmResolutionFailed);
        refused = true;
        break;
    // A mode that needs a restart goes ahead only on Yes; closing the box in another way counts as
    // a refusal.
    case ui::DISP_CHANGE_RESTART: refused = box(CmResolutionAskRestart, BbYesNo) != ui::mrYes; break;
    default: break;
    }
    if (refused) return false;

    switch (ui::ChangeDisplaySettingsA(&mode, 0)) {
    case ui::DISP_CHANGE_SUCCESSFUL:
        box(CmResolutionChanged);
        // The call above changed the mode for this session only; this one also stores it in the
        // registry.
        ui::ChangeDisplaySettingsA(&mode, ui::CDS_UPDATEREGISTRY);
        return true;
    case ui::DISP_CHANGE_RESTART:
        // The mode takes effect only after a restart, so it must be stored before the reboot is
        // requested.
        if (ui::ChangeDisplaySettingsA(&mode, ui::CDS_UPDATEREGISTRY) == ui::DISP_CHANGE_NOTUPDATED) {
            box(CmResolutionNotInSettings);
            return false;
        }
        ui::ExitWindowsEx(ui::EWX_REBOOT, 0);
        return true;
    default: box(CmResolutionNotStored); return false;
    }
}

void TOrvWin::FindTaskbar() {
    TaskbarWnd =
        ui::CurrentDisplayMode().Height == TaskbarScreenHeight ? ui::FindWindowA("Shell_TrayWnd", nullptr) : nullptr;
}
