/*
 * Drives the main window's menus, captions and buttons on a program folder written for each case.
 * Most tests set the configuration lines, write the folder, start the window and then call its
 * event handlers directly. The language tests go on to the INI file on disk, which a switch
 * rewrites: they check its contents, a missing file and a switch cut short. Where a test runs a
 * table of cases, it tears the fixture down and sets it up again for each one.
 */
#include <algorithm>

#include "app/orv_win_fixture.h"
#include "support/kill_at_each_operation.h"
#include "platform/ui/graphics.h"

namespace {

size_t LineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// Looks an entry up by its folder name, not by position, so tests do not depend on the order in
// which the folders were read. Returns null when the language has no entry.
ui::TMenuItem* LanguageEntry(TOrvWin& win, const std::string& name) {
    for (int i = 0; i < win.Language->Count(); ++i)
        if (win.Language->Items(i)->Name() == name) return win.Language->Items(i);
    return nullptr;
}

}  // namespace

TEST_F(OrvWinTest, MenusOfferOneEntryPerLanguageFolderWithCommon) {
    ini[CfgFlag] = "-w -i";
    WriteProgramFolder();
    WriteCommon("FR");
    // Neither a folder without COMMON.MSG nor a plain file beside the folders may become an entry.
    folder.MakeDirs("MSG/XX");
    folder.Write("MSG/README.TXT", "not a folder");
    ASSERT_TRUE(StartWindow());
    std::vector<std::string> names;
    for (int i = 0; i < win->Language->Count(); ++i) {
        ui::TMenuItem* entry = win->Language->Items(i);
        names.push_back(entry->Name());
        EXPECT_EQ(entry->Caption(), "English (" + entry->Name() + ")");
        EXPECT_FALSE(entry->Checked());
    }
    // Sorted because the order of the entries is not part of what is checked.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"FR", "GB"}));
    EXPECT_TRUE(win->Language->Visible());
}

TEST_F(OrvWinTest, MenuVisibilityFollowsOptions) {
    struct Case {
        const char* flag;
        bool messages, option, language;
    };
    // "-D" shows both Messages and Option, "-e" Option alone and "-i" Language alone.
    const Case cases[] = {
        {"-w", false, false, false},
        {"-w -D", true, true, false},
        {"-w -e", false, true, false},
        {"-w -i", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        // Ends the set-up of the previous case, or the framework's own on the first pass. The
        // framework's final TearDown then matches the last SetUp here.
        TearDown();
        SetUp();
        ini[CfgFlag] = c.flag;
        WriteProgramFolder();
        ASSERT_TRUE(StartWindow());
        EXPECT_EQ(win->Messages->Visible(), c.messages);
        EXPECT_EQ(win->Option->Visible(), c.option);
        EXPECT_EQ(win->Language->Visible(), c.language);
    }
}

TEST_F(OrvWinTest, DebugStatusShowsDriveKindAndButtonFaceColour) {
    ini[CfgFlag] = "-w -D";
    WriteProgramFolder();
    rt::SetDriveTypeOverride(rt::DRIVE_CDROM);
    const bool started = StartWindow();
    // Cleared before the assertion, so a failed start does not leave the override in force for
    // later tests.
    rt::ClearDriveTypeOverride();
    ASSERT_TRUE(started);
    EXPECT_EQ(RunFromCD, 1);
    EXPECT_EQ(win->StatusBar->SimpleText(), "CDROM");
    EXPECT_EQ(win->StatusBar->Panels()->Count(), 6);
    EXPECT_EQ(win->Color(), ui::clBtnFace);
    // This flag is program-wide and the fixture does not reset it, so the test has to.
    RunFromCD = 0;
}

TEST_F(OrvWinTest, CaptionsComeFromCommonAndButtonsCloseThePrevGap) {
    WriteProgramFolder();
    WriteCommon("GB", {{1, "Orvane"}, {10, "Unit"}, {11, "First\nSecond"}, {21, "Next"}, {22, "Stop"}, {29, "&Quit"}});
    ASSERT_TRUE(StartWindow());
    // Shown three times to prove that the shift is taken from the stored StopLeft and NextLeft
    // each time. Moving the buttons from their current place would add up to three shifts.
    for (int shown = 0; shown < 3; ++shown) win->FormShow(win);
    // Built from texts 1 and 10 and the first line of text 11; "Second" is dropped.
    EXPECT_EQ(win->Caption(), "Orvane [Unit - First]");
    EXPECT_EQ(win->BitBtn1->Caption(), "Next");
    EXPECT_EQ(win->Quit->Caption(), "&Quit");
    EXPECT_FALSE(win->BitBtn8->Visible());
    EXPECT_EQ(win->BitBtn2->Left(), win->StopLeft - StopShiftWithoutPrev);
    EXPECT_EQ(win->BitBtn1->Left(), win->NextLeft - NextShiftWithoutPrev);
    EXPECT_TRUE(win->Reset->Enabled());
}

TEST_F(OrvWinTest, StopIsEnabledInDebugOrWithoutEvaluation) {
    struct Case {
        const char* flag;
        const char* evaluate;
        bool enabled;
    };
    // An Evaluate value that is empty, zero or not a number counts as no evaluation and leaves
    // Stop enabled. With "3" it is disabled, unless "-D" is set.
    const Case cases[] = {
        {"-w", "", true}, {"-w", "0", true}, {"-w", "abc", true}, {"-w", "3", false}, {"-w -D", "3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flag) + " Evaluate=" + c.evaluate);
        TearDown();
        SetUp();
        ini[CfgFlag] = c.flag;
        ini[CfgEvaluate] = c.evaluate;
        WriteProgramFolder();
        ASSERT_TRUE(StartWindow());
        win->FormShow(win);
        EXPECT_EQ(win->BitBtn2->Enabled(), c.enabled);
    }
}

// With "-b" there is no gap to close, so Stop and Next stay at their stored positions.
TEST_F(OrvWinTest, PrevOptionShowsPrevAndKeepsTheLayout) {
    ini[CfgFlag] = "-w -b";
    WriteProgramFolder();
    ASSERT_TRUE(StartWindow());
    win->FormShow(win);
    EXPECT_TRUE(win->BitBtn8->Visible());
    EXPECT_EQ(win->BitBtn2->Left(), win->StopLeft);
    EXPECT_EQ(win->BitBtn1->Left(), win->NextLeft);
}

TEST_F(OrvWinTest, MessageNumbersToggleOnCommonOnly) {
    WriteProgramFolder();
    ASSERT_TRUE(StartWindow());
    win->MessagesClick(win->Messages);
    EXPECT_TRUE(win->Messages->Checked());
    EXPECT_NE(CommonMessages->Flags & MsgfShowNumbers, 0);
    win->MessagesClick(win->Messages);
    EXPECT_FALSE(win->Messages->Checked());
    EXPECT_EQ(CommonMessages->Flags & MsgfShowNumbers, 0);
}

TEST_F(OrvWinTest, LanguageSwitchRewritesTheIniWithSixteenLines) {
    ini[CfgFlag] = "-w -i";
    // The old name is longer than the new one, so a rewrite that left old bytes behind would show
    // up in the line count or the contents.
    ini[CfgLanguage] = "GBLONG";
    WriteIni();
    WriteProduct("TRN.01", "2100:0200", "GBLONG");
    WriteCommon("GBLONG", {{1, "Long"}});
    WriteCommon("FR", {{1, "Court"}});
    ASSERT_TRUE(StartWindow());
    ui::TMenuItem* french = LanguageEntry(*win, "FR");
    ASSERT_NE(french, nullptr);
    win->LanguageClick(french);
    const std::string text = folder.Read("orvane.INI");
    EXPECT_EQ(LineCount(text), 16u);
    // The language line comes first and the flag line has to survive unchanged: the switch
    // replaces one value and keeps the others.
    EXPECT_EQ(text.substr(0, text.find('\n')), "Language=FR");
    EXPECT_NE(text.find("\nFlag=-w -i\n"), std::string::npos);
    EXPECT_STREQ(AppConfig.Get(CfgLanguage), "FR");
    EXPECT_EQ(win->Caption().substr(0, 5), "Court");
    EXPECT_TRUE(systemBoxes.empty());
}

TEST_F(OrvWinTest, LanguageOfTheCurrentEntryWritesNothing) {
    ini[CfgFlag] = "-w -i";
    WriteProgramFolder();
    ASSERT_TRUE(StartWindow());
    ASSERT_EQ(win->Language->Count(), 1);
    const std::string before = folder.Read("orvane.INI");
    win->LanguageClick(win->Language->Items(0));
    EXPECT_EQ(folder.Read("orvane.INI"), before);
}

TEST_F(OrvWinTest, LanguageSwitchWithoutIniKeepsTheLanguage) {
    // The flags lack "-i", so the Language menu is hidden, yet its entries are still built and can
    // be clicked from here.
    WriteProgramFolder();
    WriteCommon("FR");
    ASSERT_TRUE(StartWindow());
    ui::TMenuItem* french = LanguageEntry(*win, "FR");
    ASSERT_NE(french, nullptr);
    std::filesystem::remove(folder.Host("orvane.INI"));
    win->LanguageClick(french);
    ASSERT_EQ(systemBoxes.size(), 1u);
    // The single box names the INI file. The configuration keeps GB in memory too, and no new file
    // is made in place of the missing one.
    EXPECT_EQ(systemBoxes[0].text, folder.Win("orvane.INI"));
    EXPECT_STREQ(AppConfig.Get(CfgLanguage), "GB");
    EXPECT_FALSE(folder.Exists("orvane.INI"));
}

TEST_F(OrvWinTest, LanguageSwitchKilledAtAnyOperationLeavesTheOldOrTheNewIniWhole) {
    ini[CfgFlag] = "-w -i";
    WriteProgramFolder();
    WriteCommon("FR");
    ASSERT_TRUE(StartWindow());
    ui::TMenuItem* french = LanguageEntry(*win, "FR");
    ASSERT_NE(french, nullptr);
    const std::string before = folder.Read("orvane.INI");

    const int runs = orv_test::KillAtEachOperation([&] { win->LanguageClick(french); },
                                                   [&](int n, bool completed) {
                                                       SCOPED_TRACE(n);
                                                       const std::string now = folder.Read("orvane.INI");
                                                       // The new file has to start with the new language
                                                       // and have as many lines as the old one, so a file
                                                       // cut off part way matches neither state.
                                                       const bool switched = now.rfind("Language=FR\n", 0) == 0 &&
                                                                             LineCount(now) == LineCount(before);
                                                       EXPECT_TRUE(now == before || switched) << now;
                                                       // Stopped at the very first operation, the switch
                                                       // cannot have replaced anything yet. A run that
                                                       // completes must have switched.
                                                       if (n == 1) EXPECT_EQ(now, before);
                                                       if (completed) EXPECT_TRUE(switched) << now;
                                                   });
    // Guards the test itself: with fewer runs the switch would hardly have been interrupted
    // between its steps.
    EXPECT_GE(runs, 3);
    EXPECT_FALSE(folder.Exists("orvane.INI.new"));
}
