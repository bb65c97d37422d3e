/*
 * Exercises the display-mode calls against a virtual screen set up by SetVirtualDisplay. The
 * Display fixture gives each test a fresh 800 x 600 screen at 32 bits with two further modes and
 * clears it afterwards, because the screen outlives a single test. Configure swaps in another
 * screen in the middle of a test to reach the restart and locked-registry results. RealDisplay
 * runs without a virtual screen and so meets the mode really in force, and the last test covers
 * ExitWindowsEx.
 */
#include "platform/ui/display.h"

#include <gtest/gtest.h>

#include "platform/runtime/errors.h"

namespace ui {
namespace {

DEVMODEA Mode(uint32_t width, uint32_t height, uint32_t bits) {
    DEVMODEA mode{};
    mode.dmSize = sizeof(DEVMODEA);
    // dmFields says which members count. Members left unflagged are ignored, so all three must be
    // named here for the whole mode to be asked for.
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmBitsPerPel = bits;
    return mode;
}

class Display : public ::testing::Test {
protected:
    void SetUp() override {
        VirtualDisplay screen;
        screen.Current = {800, 600, 32};
        screen.Modes = {{1008, 749, 32}, {1024, 768, 16}};
        SetVirtualDisplay(screen);
    }
    void TearDown() override { ClearVirtualDisplay(); }
    // Installs a whole new screen, which also puts the current mode back to 800 x 600 if an
    // earlier call in the test had changed it.
    static void Configure(bool needsRestart, bool registryLocked) {
        VirtualDisplay screen;
        screen.Current = {800, 600, 32};
        screen.Modes = {{1008, 749, 32}};
        screen.NeedsRestart = needsRestart;
        screen.RegistryLocked = registryLocked;
        SetVirtualDisplay(screen);
    }
};

TEST_F(Display, ListsTheCurrentModeFirstAndEndsAfterTheLast) {
    DEVMODEA mode{};
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmSize, 156);
    EXPECT_EQ(mode.dmPelsWidth, 800u);
    // Index 0 is the current mode and the listed ones follow, so index 2 is the second entry of
    // Modes and index 3 lies past the end.
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, 2, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 1024u);
    EXPECT_EQ(mode.dmBitsPerPel, 16u);
    EXPECT_FALSE(EnumDisplaySettingsA(nullptr, 3, &mode));
}

TEST_F(Display, AListedModeIsTestedThenApplied) {
    DEVMODEA wanted = Mode(1008, 749, 32);
    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
    HDC dc = GetDC(nullptr);
    // CDS_TEST asks without switching, so the old width is still in force.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);

    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, 0), DISP_CHANGE_SUCCESSFUL);
    // The DC was taken before the switch and yet gives the new size: the values are looked up at
    // each call and not stored in the DC.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1008);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 749);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, CDS_UPDATEREGISTRY), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
}

TEST_F(Display, RefusalsAreTheSystemsResults) {
    DEVMODEA tooLarge = Mode(1600, 1200, 32);
    EXPECT_EQ(ChangeDisplaySettingsA(&tooLarge, CDS_TEST), DISP_CHANGE_BADMODE);
    EXPECT_EQ(ChangeDisplaySettingsA(&tooLarge, 0), DISP_CHANGE_BADMODE);

    DEVMODEA wrongDepth = Mode(1024, 768, 32);  // listed only at 16 bits
    EXPECT_EQ(ChangeDisplaySettingsA(&wrongDepth, CDS_TEST), DISP_CHANGE_BADMODE);

    DEVMODEA listed = Mode(1024, 768, 16);
    EXPECT_EQ(ChangeDisplaySettingsA(&listed, 0x100), DISP_CHANGE_BADFLAGS);
    // A record that claims 20 bytes is too short to hold the fields it flags, which makes it a bad
    // parameter even though the mode is listed.
    listed.dmSize = 20;
    EXPECT_EQ(ChangeDisplaySettingsA(&listed, CDS_TEST), DISP_CHANGE_BADPARAM);
    EXPECT_EQ(GetDeviceCaps(GetDC(nullptr), HORZRES), 800);

    // Unflagged fields keep the current values; no record at all restores (nothing to do).
    DEVMODEA depthOnly = Mode(1, 1, 32);
    // With the depth alone flagged, the 1 x 1 is ignored and the request becomes 800 x 600 at 32
    // bits, the current mode.
    depthOnly.dmFields = DM_BITSPERPEL;
    EXPECT_EQ(ChangeDisplaySettingsA(&depthOnly, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}

TEST_F(Display, RestartAndLockedRegistryPaths) {
    Configure(true, false);
    DEVMODEA wanted = Mode(1008, 749, 32);
    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, CDS_TEST), DISP_CHANGE_RESTART);
    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, 0), DISP_CHANGE_RESTART);
    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, CDS_UPDATEREGISTRY), DISP_CHANGE_RESTART);
    // A restart result means that nothing was switched now, with or without the registry flag.
    EXPECT_EQ(CurrentDisplayMode(), (DisplayMode{800, 600, 32}));

    Configure(true, true);
    // The failed registry write outranks the restart.
    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, CDS_UPDATEREGISTRY), DISP_CHANGE_NOTUPDATED);

    Configure(false, true);
    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, 0), DISP_CHANGE_SUCCESSFUL);
    // The mode itself is accepted, as the call before shows; storing it is what fails.
    EXPECT_EQ(ChangeDisplaySettingsA(&wanted, CDS_UPDATEREGISTRY), DISP_CHANGE_NOTUPDATED);
}

TEST(RealDisplay, OnlyTheModeInForceIsAccepted) {
    DisplayMode current = CurrentDisplayMode();
    ASSERT_GT(current.Width, 0);
    DEVMODEA same = Mode(uint32_t(current.Width), uint32_t(current.Height), uint32_t(current.BitsPerPixel));
    EXPECT_EQ(ChangeDisplaySettingsA(&same, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(ChangeDisplaySettingsA(&same, CDS_UPDATEREGISTRY), DISP_CHANGE_SUCCESSFUL);
    // Built from the real width, so it differs from the mode in force on whatever machine the test
    // runs.
    DEVMODEA larger = Mode(uint32_t(current.Width + 8), uint32_t(current.Height), uint32_t(current.BitsPerPixel));
    EXPECT_EQ(ChangeDisplaySettingsA(&larger, 0), DISP_CHANGE_BADMODE);
    EXPECT_EQ(CurrentDisplayMode(), current);
    DEVMODEA second{};
    EXPECT_FALSE(EnumDisplaySettingsA(nullptr, 1, &second));
}

TEST(ExitWindows, IsRecordedAndRefused) {
    // Requests collect in a list that outlives the test, so it is emptied first for the count of
    // one to hold, and again at the end for later tests.
    ClearExitWindowsRequests();
    EXPECT_FALSE(ExitWindowsEx(EWX_REBOOT, 0));
    EXPECT_EQ(rt::GetLastError(), ERROR_PRIVILEGE_NOT_HELD);
    ASSERT_EQ(ExitWindowsRequests().size(), 1u);
    EXPECT_EQ(ExitWindowsRequests()[0].Flags, EWX_REBOOT);
    ClearExitWindowsRequests();
}

}  // namespace
}  // namespace ui
