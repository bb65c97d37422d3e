/*
 * Tests the identity dialog, in which a user must type the name stored in the record before
 * ConfirmUser answers mrYes. Most tests queue an action in answers or a name through TypeName; the
 * fixture's modal hook plays it when the dialog appears and records each shown form in seen. A
 * wrong name opens a message box on top of the dialog, so seen then holds "confirm" followed by
 * "box". The last test drops the hook and drives the real nested loops with timers.
 */
#include "forms/confirm.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <functional>
#include <memory>

#include "login_fixture.h"

namespace {

using Strings = std::vector<std::string>;

class ConfirmTest : public LoginTest {
protected:
    static UserRecord Named(const std::string& name) {
        UserRecord user = BlankUserRecord();
        user.SetName(name);
        return user;
    }
};

TEST_F(ConfirmTest, ShowsItsCaptionsWithAnEmptyEntry) {
    // Text left over from an earlier use, so the check in the hook proves that ConfirmUser clears
    // the entry before showing the dialog.
    EditView->Edit->SetText("OLD");
    answers.push_back([](ui::TForm&) {
        EXPECT_EQ(EditView->Edit->Text(), "");
        EXPECT_EQ(EditView->BitBtn1->Caption(), "Ok");
        EXPECT_EQ(EditView->BitBtn2->Caption(), "Cancel");
    });
    const UserRecord user = Named("SMITH");
    EXPECT_EQ(EditView->ConfirmUser(user), ui::mrNo);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Identity");
    EXPECT_EQ(seen[0].text, "Type your name");
}

// Names match regardless of case on both sides, cp1252 letters included: the stored FC matches the
// typed DC. A prefix is not enough. The entry holds 23 characters, so the X typed as the 24th is
// cut and the long name still matches. An empty entry is refused even for an empty stored name.
TEST_F(ConfirmTest, AnswersYesOnlyForTheStoredName) {
    const std::string longName = "ABCDEFGHIJKLMNOPQRSTUVW";
    struct Case {
        const char* what;
        std::string stored;
        std::string typed;
        int result;
    } cases[] = {
        {"same name", "SMITH", "SMITH", ui::mrYes},
        {"typed in lower case", "SMITH", "smith", ui::mrYes},
        {"stored in mixed case", "Paul", "Paul", ui::mrYes},
        {"stored in mixed case, typed in lower case", "Paul", "paul", ui::mrYes},
        {"a cp1252 letter stored in lower case", "M\xFCller", "M\xDCLLER", ui::mrYes},
        {"other name", "SMITH", "JONES", ui::mrNo},
        {"prefix", "SMITHSON", "SMITH", ui::mrNo},
        {"a whole stored name of 23 characters", longName, longName, ui::mrYes},
        {"typed past what the entry takes: cut to the stored name", longName, longName + "X", ui::mrYes},
        {"empty entry and empty name", "", "", ui::mrNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forms shown by the previous case must go, or the kinds and indexes checked below would
        // be off.
        seen.clear();
        TypeName(c.typed);
        const UserRecord user = Named(c.stored);
        EXPECT_EQ(EditView->ConfirmUser(user), c.result);
        if (c.result == ui::mrNo) {
            // The wrong name is reported and the dialog stays open until the hook gives up.
            ASSERT_EQ(SeenKinds(), (Strings{"confirm", "box"}));
            EXPECT_EQ(seen[1].caption, "Wrong name");
            EXPECT_EQ(seen[1].text, "That is not your name");
            EXPECT_EQ(seen[1].buttons, (std::vector<int>{ui::mrOk}));
        }
    }
}

TEST_F(ConfirmTest, ASecondTryAfterAWrongNameIsAccepted) {
    answers.push_back([](ui::TForm&) {
        EditView->Edit->SetText("JONES");
        EditView->BitBtn1->Click();
        // The click has already shown and closed the message box. The result has to be back at
        // mrNone, or the dialog would end here and the second name would never be read.
        EXPECT_EQ(EditView->ModalResult(), ui::mrNone);
        EditView->Edit->SetText("SMITH");
        EditView->BitBtn1->Click();
    });
    const UserRecord user = Named("SMITH");
    EXPECT_EQ(EditView->ConfirmUser(user), ui::mrYes);
    EXPECT_EQ(SeenKinds(), (Strings{"confirm", "box"}));
}

TEST_F(ConfirmTest, CancelAnswersNo) {
    answers.push_back([](ui::TForm&) { EditView->BitBtn2->Click(); });
    const UserRecord user = Named("SMITH");
    EXPECT_EQ(EditView->ConfirmUser(user), ui::mrNo);
    EXPECT_EQ(SeenKinds(), (Strings{"confirm"}));
}

// With the real modal loops (no hook): the error box runs its own loop while the OK click
// is still being handled, and the identity dialog must outlive it for the second try.
TEST_F(ConfirmTest, AWrongNameKeepsTheDialogOpenUnderRealModalLoops) {
    ui::SetModalHook(nullptr);
    std::vector<std::string> steps;
    // Runs then once the test's condition holds, looking again at every pass of the loop.
    auto when = [](std::function<bool()> holds, std::function<void()> then) {
        // The function holds a shared pointer to itself, so it outlives the call to when for as
        // long as a timer may still run it. It sets a new timer only while the condition fails, so
        // then runs once.
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [holds, then, poll] {
            if (holds())
                then();
            else
                QTimer::singleShot(1, *poll);
        };
        QTimer::singleShot(0, *poll);
    };
    auto modal = [](ui::TForm* form) { return [form] { return form->Visible() && form->Modal(); }; };
    // Each watcher is set up before the call that blocks: this one before ConfirmUser enters the
    // dialog's loop, and the next before the click that enters the box's loop. The captured locals
    // stay valid because ConfirmUser returns only after these steps have run.
    when(modal(EditView), [&] {
        EditView->Edit->SetText("JONES");
        when(modal(WinBox), [&] {
            steps.push_back("box: " + WinBox->Label->Caption());
            WinBox->BitBtn1->Click();
            // The box's Click only asks it to close. The second name must wait until the box is no
            // longer modal, and only then does it make sense to ask whether the dialog survived.
            when([] { return !WinBox->Modal(); },
                 [&] {
                     steps.push_back(EditView->Visible() && EditView->Modal() ? "still open" : "closed");
                     EditView->Edit->SetText("SMITH");
                     EditView->BitBtn1->Click();
                 });
        });
        EditView->BitBtn1->Click();
    });
    const UserRecord user = Named("SMITH");
    EXPECT_EQ(EditView->ConfirmUser(user), ui::mrYes);
    EXPECT_EQ(steps, (Strings{"box: That is not your name", "still open"}));
}

}  // namespace
