/*
 * Checks how the window fits its size to the screen and what it does when the screen is too small.
 * Each resolution test sets up a virtual display, calls CheckResolution and looks at the result,
 * the size constraints, the boxes shown, the display mode or the restart requests. The last test
 * covers the taskbar, which is hidden while the window shows.
 */
#include "app/orv_win_fixture.h"
#include "platform/ui/messages.h"

namespace {

// The modes are those the screen can change to. Without them the display cannot leave its current
// size.
ui::VirtualDisplay Screen(int width, int height, std::vector<ui::DisplayMode> modes = {}) {
    ui::VirtualDisplay display;
    display.Current = {width, height, 32};
    display.Modes = std::move(modes);
    return display;
}

}  // namespace

class ResolutionTest : public OrvWinTest {
protected:
    void SetUp() override {
        OrvWinTest::SetUp();
        WriteProgramFolder();
        WriteCommon(
            "GB",
            {{84, "Screen"}, {85, "bad mode"}, {86, "changed"}, {87, "restart?"}, {89, "failed"}, {90, "not stored"}});
        // The window is made but not started, so each test calls CheckResolution itself. The
        // language is therefore set by hand before the messages, which supply the box texts, are
        // loaded.
        MakeWindow();
        AppConfig.Set(CfgLanguage, "GB");
        ASSERT_EQ(win->LoadCommonMessages(), 0);
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const SeenBox& box : winBoxes) {
            // Each box must carry text 84 as its caption, so tests that use this helper compare
            // only the texts.
            EXPECT_EQ(box.caption, "Screen");
            texts.push_back(box.text);
        }
        return texts;
    }
};

TEST_F(ResolutionTest, ScreenLargeEnoughFixesTheWindowSize) {
    AppConfig.Set(CfgResolution, "1024x768");
    EXPECT_TRUE(win->CheckResolution());
    EXPECT_EQ(win->Constraints().MinWidth, 1024);
    EXPECT_EQ(win->Constraints().MaxWidth, 1024);
    EXPECT_EQ(win->Constraints().MinHeight, 768);
    EXPECT_EQ(win->Constraints().MaxHeight, 768);
    EXPECT_TRUE(winBoxes.empty());
}

TEST_F(ResolutionTest, ResolutionValueKeepsDefaultsWhereUnreadable) {
    struct Case {
        const char* value;
        int width, height;
    };
    // Width and height are read separately: "1100" changes the width and keeps the default height
    // of 749. An empty or unreadable value keeps both defaults.
    const Case cases[] = {{"", 1008, 749}, {"junk", 1008, 749}, {"1100", 1100, 749}, {"900x700", 900, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        AppConfig.Set(CfgResolution, c.value);
        EXPECT_TRUE(win->CheckResolution());
        EXPECT_EQ(win->Constraints().MaxWidth, c.width);
        EXPECT_EQ(win->Constraints().MaxHeight, c.height);
    }
}

TEST_F(ResolutionTest, SmallScreenGetsTheModeItNeeds) {
    ui::SetVirtualDisplay(Screen(800, 600, {{1008, 749, 32}}));
    EXPECT_TRUE(win->CheckResolution());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"changed"});
    EXPECT_EQ(ui::CurrentDisplayMode(), (ui::DisplayMode{1008, 749, 32}));
}

TEST_F(ResolutionTest, ModeTheScreenCannotTakeIsRefused) {
    ui::SetVirtualDisplay(Screen(800, 600));
    EXPECT_FALSE(win->CheckResolution());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"bad mode"});
    EXPECT_EQ(ui::CurrentDisplayMode(), (ui::DisplayMode{800, 600, 32}));
}

TEST_F(ResolutionTest, RestartQuestionDecidesTheEnd) {
    for (const ui::TModalResult answer : {ui::mrNo, ui::mrYes}) {
        SCOPED_TRACE(answer);
        // Boxes and restart requests pile up across passes, so both are cleared before each
        // answer.
        winBoxes.clear();
        ui::ClearExitWindowsRequests();
        ui::VirtualDisplay display = Screen(800, 600, {{1008, 749, 32}});
        display.NeedsRestart = true;
        ui::SetVirtualDisplay(display);
        boxAnswer = answer;
        const bool accepted = win->CheckResolution();
        // Yes accepts and asks for one reboot; No refuses and asks for none.
        EXPECT_EQ(accepted, answer == ui::mrYes);
        ASSERT_FALSE(winBoxes.empty());
        EXPECT_EQ(winBoxes[0].text, "restart?");
        EXPECT_EQ(ui::ExitWindowsRequests().size(), answer == ui::mrYes ? 1u : 0u);
        if (answer == ui::mrYes) {
            EXPECT_EQ(ui::ExitWindowsRequests()[0].Flags, ui::EWX_REBOOT);
        }
    }
}

TEST_F(ResolutionTest, RestartWhoseModeCannotBeStoredIsRefused) {
    ui::VirtualDisplay display = Screen(800, 600, {{1008, 749, 32}});
    display.NeedsRestart = true;
    // Makes storing the mode fail after the trainee has agreed. The failure is reported in a
    // second box and no restart is requested.
    display.RegistryLocked = true;
    ui::SetVirtualDisplay(display);
    boxAnswer = ui::mrYes;
    EXPECT_FALSE(win->CheckResolution());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"restart?", "not stored"}));
    EXPECT_TRUE(ui::ExitWindowsRequests().empty());
}

TEST_F(ResolutionTest, ShowingTheWindowHidesTheTaskbarAndHidingShowsIt) {
    // An ordinary form takes the taskbar's place, so the desktop's own is left alone.
    ui::TForm taskbar(nullptr);
    taskbar.SetVisible(true);
    win->TaskbarWnd = taskbar.Handle();
    win->Perform(ui::WM_SHOWWINDOW, 1, 0);
    EXPECT_FALSE(taskbar.Visible());
    win->Perform(ui::WM_SHOWWINDOW, 0, 0);
    EXPECT_TRUE(taskbar.Visible());
    // The form ends with this test body, before TearDown frees the window, so the window must not
    // keep its handle.
    win->TaskbarWnd = nullptr;
}
