/*
 * Drives the password prompt through the login fixture's modal hook: a test queues an answer and
 * calls ShowModal, and the fixture notes what the form shows before it runs that answer. The tests
 * cover the prompt's catalogue texts, the comparison of the entry with StoredPassword, and the
 * default password a new prompt takes from PWD.DAT.
 */
#include "forms/pass.h"

#include <gtest/gtest.h>

#include "login_fixture.h"
#include "platform/ui/ui_test_support.h"

namespace {

class PassTest : public LoginTest {};

TEST_F(PassTest, ShowsItsOwnCataloguesTextsWithAnEmptyHiddenEntry) {
    // Left over on purpose: opening the prompt has to clear it.
    Passwd->Edit->SetText("OLD");
    answers.push_back([](ui::TForm&) {
        EXPECT_EQ(Passwd->Edit->Text(), "");
        EXPECT_EQ(Passwd->BitBtn1->Caption(), "Ok");
        EXPECT_EQ(Passwd->BitBtn2->Caption(), "Cancel");
        EXPECT_EQ(Passwd->Edit->PasswordChar(), '#');
        EXPECT_EQ(Passwd->Edit->MaxLength(), TPasswd::EntryMaxLength);
        EXPECT_EQ(Passwd->Edit->CharCase(), ui::ecUpperCase);
    });
    Passwd->ShowModal();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Password");
    EXPECT_EQ(seen[0].text, "Type your password");
}

TEST_F(PassTest, ComparesTheTrimmedUpperCaseEntryWithTheUnscrambledPassword) {
    const std::string forty(40, 'K');
    struct Case {
        const char* what;
        std::string storedPlain;
        std::string typed;
        int result;
    } cases[] = {
        {"same", "OPEN1", "OPEN1", ui::mrOk},
        {"blanks and lower case", "OPEN1", " \topen1  ", ui::mrOk},
        {"inner blank kept", "OPEN1", "OP EN1", ui::mrIgnore},
        {"wrong", "OPEN1", "OPEN2", ui::mrIgnore},
        {"empty entry", "OPEN1", "", ui::mrIgnore},
        {"longest entry", forty, forty, ui::mrOk},
        {"entry cut at forty", forty, forty + "K", ui::mrOk},
    };
    // Each round stores the password scrambled, then types and clicks BitBtn1. " \topen1  "
    // matches as OPEN1, but the inner blank of "OP EN1" counts. A mismatch gives mrIgnore, which
    // callers can tell from mrCancel.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Passwd->StoredPassword = Stored(c.storedPlain);
        TypePassword(c.typed);
        EXPECT_EQ(Passwd->ShowModal(), c.result);
    }
    answers.push_back([](ui::TForm&) { Passwd->BitBtn2->Click(); });
    EXPECT_EQ(Passwd->ShowModal(), ui::mrCancel);
    answers.push_back([](ui::TForm&) {
        ui::test::FrameClose(*Passwd);
        EXPECT_EQ(Passwd->ModalResult(), ui::mrCancel) << "the frame's close button cancels";
    });
    Passwd->ShowModal();
}

TEST_F(PassTest, DefaultPasswordIsTheFirstLineOfThePasswordFileCutToItsLength) {
    EXPECT_EQ(Passwd->StoredPassword, "");
    const std::string longLine(50, 'p');
    const struct {
        std::string file;
        std::string stored;
    } cases[] = {
        {longLine + "\nsecond\n", longLine.substr(0, TPasswd::DefaultLineMax)},
        {"short\n", "short"},
        {"\xEF\xBB\xBFshort\r\nsecond\r\n", "short"},  // as an editor on Windows saves it
        {std::string("\xFE\xFF\0s\0h\0\n", 8), ""},    // UTF-16 gives no line
    };
    // The file is read when a prompt is made, so each case writes it first and then makes a new
    // form; the 50-character line is cut to DefaultLineMax.
    for (const auto& c : cases) {
        temp.Write("PWD.DAT", c.file);
        auto* prompt = ui::NewForm<TPasswd>(nullptr);
        EXPECT_EQ(prompt->StoredPassword, c.stored) << c.file;
        prompt->Free();
    }
}

}  // namespace
