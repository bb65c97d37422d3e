/*
 * Follows a login from the click on a user's row to the start of the run or to a refusal. Answers
 * are lined up first with Press, TypeName or TypePassword, and ChooseUser then uses them in that
 * order as the boxes open, while seen records the boxes. A test ends by checking either that the
 * run started with the right tag or that the list is still up with no run. Since seen grows over a
 * whole test, a second login needs it cleared before its boxes are counted from 0.
 */
#include <gtest/gtest.h>

#include "login_fixture.h"
#include "records/user_session_lock.h"

namespace {

using Strings = std::vector<std::string>;

class ListUserLogin : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        // SMITH has no password, JONES has one, and Mixed has lower-case letters for the
        // typed-name check.
        BuildFiles("G 2 Bravo\nU 2 7 SMITH\nU 2 8 \"JONES\" SECRET\nU 2 9 Mixed\n");
        Show();
    }

    void ExpectNoRun() {
        EXPECT_EQ(UsrList->Tag(), NoRunTag);
        EXPECT_EQ(mainWindow->starts, 0);
        EXPECT_TRUE(UsrList->Visible());
    }

    // The start count covers the whole test, so this holds for one login only. The list must
    // already be hidden when the main window starts the run.
    void ExpectRun(int tag) {
        EXPECT_EQ(UsrList->Tag(), tag);
        EXPECT_EQ(mainWindow->starts, 1);
        EXPECT_EQ(mainWindow->tagAtStart, tag);
        EXPECT_FALSE(mainWindow->listVisibleAtStart);
        EXPECT_FALSE(UsrList->Visible());
    }
};

TEST_F(ListUserLogin, YesStartsTheRunOfGroupAndUser) {
    Press(ui::mrYes);
    ChooseUser("SMITH");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, "box");
    EXPECT_EQ(seen[0].text, "Are you SMITH?");
    EXPECT_EQ(seen[0].caption, "Bravo");
    EXPECT_EQ(seen[0].buttons, (std::vector<int>{ui::mrYes, ui::mrNo}));
    ExpectRun(2 * 256 + 7);
}

// The group's INI.002 is applied first and the user's INI007.002 over it: Gaz stays N2 from the
// group, while Unit turns from IMP to SI.
TEST_F(ListUserLogin, NoEndsTheLoginButKeepsTheAppliedSettings) {
    temp.Write(UserFolder() + "/INI.002", "Gaz=N2\nUnit=IMP\n\n");
    temp.Write(UserFolder() + "/INI007.002", "Unit=SI\r\n");
    Press(ui::mrNo);
    ChooseUser("SMITH");
    ExpectNoRun();
    EXPECT_STREQ(AppConfig.Get(CfgGaz), "N2");
    EXPECT_STREQ(AppConfig.Get(CfgUnit), "SI");
}

TEST_F(ListUserLogin, AUserInTrainingElsewhereIsRefusedBeforeAnyQuestion) {
    // A second lock object in this process stands in for the other workstation.
    UserSessionLock otherWorkstation;
    ASSERT_EQ(otherWorkstation.Claim(UserFile->FullPath, 2, 7), SessionClaim::Taken);
    ChooseUser("SMITH");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, "box");
    EXPECT_EQ(seen[0].text, "SMITH works elsewhere");
    EXPECT_EQ(seen[0].caption, "In use");
    EXPECT_EQ(seen[0].buttons, std::vector<int>{ui::mrOk});
    ExpectNoRun();

    otherWorkstation.Release();
    Press(ui::mrYes);
    ChooseUser("SMITH");
    ExpectRun(2 * 256 + 7);
    EXPECT_EQ(otherWorkstation.Claim(UserFile->FullPath, 2, 7), SessionClaim::InUse) << "held for the run";
}

TEST_F(ListUserLogin, ALoginEndedEarlyLeavesTheUserFree) {
    Press(ui::mrNo);
    ChooseUser("SMITH");
    ExpectNoRun();
    UserSessionLock otherWorkstation;
    // The claim succeeds only if the login gave up its own lock after the No.
    EXPECT_EQ(otherWorkstation.Claim(UserFile->FullPath, 2, 7), SessionClaim::Taken);
}

TEST_F(ListUserLogin, NothingSelectedDoesNothing) {
    UsrList->ListView->Click();
    EXPECT_TRUE(seen.empty());
    ExpectNoRun();
}

TEST_F(ListUserLogin, AnUnreadableRecordShowsTheIsamErrorAndStops) {
    // The row's Data is the number the record is looked up by, and group 2 has no user 99.
    ItemNamed("SMITH")->SetData(99);
    ChooseUser("SMITH");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "<>");
    EXPECT_EQ(seen[0].text.rfind(UserFile->FullPath + " : ", 0), 0u) << seen[0].text;
    // The 3 is the length of " : ", so some error text must follow the path.
    EXPECT_GT(seen[0].text.size(), UserFile->FullPath.size() + 3);
    EXPECT_EQ(seen[0].buttons, (std::vector<int>{ui::mrOk}));
    ExpectNoRun();
}

TEST_F(ListUserLogin, ARecordWhoseNumbersDoNotFitTheTagIsRefused) {
    AddRawUser(2, 256 + 7, "FAR");
    // Were it admitted, its tag would name user 7 of group 3.
    ItemNamed("SMITH")->SetData(256 + 7);
    Press(ui::mrYes);
    ChooseUser("SMITH");
    EXPECT_TRUE(seen.empty());
    ExpectNoRun();
}

TEST_F(ListUserLogin, DebugOptionShowsTheSettingsInForce) {
    OptionFlags = OPT_DEBUG;
    temp.Write(UserFolder() + "/INI.002", "Gaz=N2\n");
    AppConfig.Set(CfgStart, "1");
    // SetUp filled the list before the debug option was set, so it is filled again to give the
    // rows the names with numbers.
    UsrList->FormShow(UsrList);
    // The first answer closes the settings box, the second agrees to the identity question.
    Press(ui::mrOk);
    Press(ui::mrYes);
    ChooseUser("SMITH (grp:2 - id:7)");
    ASSERT_EQ(SeenKinds(), (Strings{"box", "box"}));
    EXPECT_EQ(seen[0].caption, "Settings");
    EXPECT_EQ(seen[0].text,
              "grp: " + UserFile->Dir + "\\INI.002\nlang: GB\ngaz: N2\nunit: \nsymb: \ndir: \nstart: 1\nrand: ");
    EXPECT_EQ(seen[1].caption, "Bravo (ID: 2)");
    ExpectRun(519);
}

TEST_F(ListUserLogin, CheckIdAsksForTheNameInsteadOfYesOrNo) {
    AppConfig.Set(CfgCheckId, "1");
    TypeName("smith");
    ChooseUser("SMITH");
    // The typed name takes the place of the yes-or-no box, and "smith" matches SMITH because
    // typing is turned to upper case.
    EXPECT_EQ(SeenKinds(), (Strings{"confirm"}));
    ExpectRun(519);
}

TEST_F(ListUserLogin, CheckIdEndsOnCancelOrANameThatCannotBeTyped) {
    AppConfig.Set(CfgCheckId, "1");
    Press(ui::mrCancel);
    ChooseUser("SMITH");
    ExpectNoRun();

    // Typed text is upper case, so a stored name with lower-case letters never matches.
    seen.clear();
    TypeName("Mixed");
    ChooseUser("Mixed");
    EXPECT_EQ(SeenKinds(), (Strings{"confirm", "box"}));
    ExpectNoRun();
}

// The kinds are the identity question, the password form and, after a wrong or empty password, the
// refusal box. A cancel ends the login without that third box.
TEST_F(ListUserLogin, PasswordDecidesTheLogin) {
    struct Case {
        const char* what;
        std::function<void()> answer;
        Strings kinds;
        bool starts;
    } cases[] = {
        {"wrong", [this] { TypePassword("guess"); }, {"box", "password", "box"}, false},
        {"empty", [this] { TypePassword(""); }, {"box", "password", "box"}, false},
        {"cancel", [this] { Press(ui::mrCancel); }, {"box", "password"}, false},
        // Last: a login closes the list.
        {"right, with blanks and lower case", [this] { TypePassword("  secret "); }, {"box", "password"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        Press(ui::mrYes);
        c.answer();
        ChooseUser("JONES");
        EXPECT_EQ(SeenKinds(), c.kinds);
        if (c.starts) {
            ExpectRun(2 * 256 + 8);
        } else {
            // The list must still be up here, because the next case chooses JONES in it again.
            ExpectNoRun();
        }
        if (c.kinds.size() == 3) {
            EXPECT_EQ(seen[2].text, "That is not your password");
            EXPECT_EQ(seen[2].caption, "Wrong password");
            EXPECT_EQ(seen[2].buttons, (std::vector<int>{ui::mrCancel}));
        }
    }
}

TEST_F(ListUserLogin, TheListedStoredPasswordIsTheOneTested) {
    // Plants a stale value: the login must replace it with the password from JONES's record, so
    // typing OTHER fails.
    Passwd->StoredPassword = Stored("OTHER");
    Press(ui::mrYes);
    TypePassword("OTHER");
    ChooseUser("JONES");
    ExpectNoRun();
    EXPECT_EQ(Passwd->StoredPassword, Stored("SECRET"));
}

}  // namespace
