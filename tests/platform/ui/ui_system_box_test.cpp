// The system message box, ShowMessage and the exception box, answered through the hooks.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/graphics.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"
#include "platform/ui/system_box.h"
#include "platform/ui/ui_test_support.h"

namespace ui {
namespace {

// Checks message boxes at two levels. A modal hook receives the box as a form, where a test can
// read its controls and press a button; a system box hook answers the call earlier, so no form
// appears. The modal hook ends with its ModalHookScope, but the system box hook stays installed
// until TearDown clears it, which keeps it out of the next test.
class SystemBoxTest : public test::ApplicationTest {
protected:
    void TearDown() override { SetSystemBoxHook(nullptr); }
};

TEST_F(SystemBoxTest, TheModalHookSeesTheBoxAsAFormAndPressesItsButtons) {
    struct Case {
        unsigned flags;
        const char* press;
        int expected;
    };
    for (Case c :
         {Case{MB_YESNO | MB_ICONQUESTION, "No", IDNO}, Case{MB_YESNO, "Yes", IDYES},
          Case{MB_OKCANCEL | MB_ICONERROR, "Cancel", IDCANCEL}, Case{MB_OK | MB_ICONINFORMATION, "OK", IDOK}}) {
        std::string caption;
        std::string text;
        test::ModalHookScope hook([&](TForm& box) {
            caption = box.Caption();
            // If no label is named "Text", the string stays empty and the comparison after the
            // call fails.
            if (auto* label = test::FindNamed<TLabel>(box, "Text")) text = label->Caption();
            TButton* button = test::FindButton(box, c.press);
            // A failed ASSERT returns from the hook only, before the null button is used; the test
            // itself goes on.
            ASSERT_NE(button, nullptr) << c.press;
            button->Click();
        });
        EXPECT_EQ(MessageBoxA(nullptr, "Disk \xE9tat", "Orvane", c.flags), c.expected);
        EXPECT_EQ(caption, "Orvane");
        EXPECT_EQ(text, "Disk \xE9tat");
    }
}

// The system-error box has a short text (a path) and the system's error text as caption:
// the frame is wide enough for the whole caption, but never wider than the screen.
TEST_F(SystemBoxTest, TheBoxIsWideEnoughForItsCaptionUpToTheScreen) {
    const std::string caption = "The system cannot find the file specified.";
    struct Seen {
        int clientWidth = 0;
        int buttonCentre = 0;
        int captionWidth = 0;
    };
    // Opens one box and returns its measurements, taken inside the hook while the box is open. The
    // hook presses nothing, so the box ends unanswered.
    auto show = [](const std::string& text, const std::string& shownCaption) {
        Seen seen;
        test::ModalHookScope hook([&](TForm& box) {
            seen.clientWidth = box.ClientWidth();
            TButton* ok = test::FindButton(box, "OK");
            seen.buttonCentre = ok->Left() + ok->Width() / 2;
            auto* label = test::FindNamed<TLabel>(box, "Text");
            // The caption is measured with the label's canvas, so the check below compares the
            // frame with the caption's width in the label's font.
            seen.captionWidth = label->Canvas()->TextWidth(shownCaption);
        });
        MessageBoxA(nullptr, text.c_str(), shownCaption.c_str(), MB_ICONERROR);
        return seen;
    };
    const Seen narrow = show("A.MSG", "Error");
    const Seen wide = show("A.MSG", caption);
    EXPECT_GT(wide.clientWidth, narrow.clientWidth);
    EXPECT_GE(wide.clientWidth, wide.captionWidth + 64);
    // Both centres come from integer halves, so they may differ by one pixel.
    EXPECT_NEAR(wide.buttonCentre, wide.clientWidth / 2, 1);
    // 400 wide letters need more room than the screen has, so the width must stop at exactly the
    // screen's.
    const Seen huge = show("A.MSG", std::string(400, 'W'));
    EXPECT_EQ(huge.clientWidth, Screen->Width());
}

TEST_F(SystemBoxTest, ABoxLeftUnansweredGivesWhatEscWould) {
    // The hook returns without pressing a button, so each call gives its default: No, Cancel or,
    // where OK is the sole button, OK.
    test::ModalHookScope hook([](TForm&) {});
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_OKCANCEL), IDCANCEL);
    // A null caption must be accepted as well.
    EXPECT_EQ(MessageBoxA(nullptr, "t", nullptr, MB_OK), IDOK);
}

TEST_F(SystemBoxTest, TheSystemBoxHookAnswersBeforeAnyForm) {
    int formsSeen = 0;
    // Both hooks are installed, and this one only counts forms. The count must stay 0 because the
    // system box hook answers first.
    test::ModalHookScope hook([&](TForm&) { ++formsSeen; });
    SystemBoxCall seen;
    SetSystemBoxHook([&](const SystemBoxCall& call) {
        // The call is copied so that it can be checked after MessageBoxA has returned.
        seen = call;
        return IDYES;
    });
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_YESNO | MB_ICONWARNING), IDYES);
    EXPECT_EQ(seen.text, "text");
    EXPECT_EQ(seen.caption, "caption");
    EXPECT_EQ(seen.flags, MB_YESNO | MB_ICONWARNING);
    EXPECT_EQ(formsSeen, 0);
}

TEST_F(SystemBoxTest, ShowMessageUsesTheApplicationTitle) {
    Application->SetTitle("Orvane Trainer");
    SystemBoxCall seen;
    SetSystemBoxHook([&](const SystemBoxCall& call) {
        seen = call;
        return IDOK;
    });
    ShowMessage("hello");
    EXPECT_EQ(seen.text, "hello");
    EXPECT_EQ(seen.caption, "Orvane Trainer");
    EXPECT_EQ(seen.flags, MB_OK);
}

TEST_F(SystemBoxTest, AnExceptionFromAHandlerIsShownAndTheProgramGoesOn) {
    SystemBoxCall seen;
    SetSystemBoxHook([&](const SystemBoxCall& call) {
        seen = call;
        return IDOK;
    });
    auto* form = new TForm(nullptr);
    auto* button = new TButton(form);
    button->OnClick = [](TObject*) { throw std::runtime_error("broken handler"); };
    // Nothing here catches the exception, so reaching the next line shows that it did not leave
    // Click.
    button->Click();
    EXPECT_EQ(seen.text, "broken handler");
    // The mask keeps the icon bits only, so the check does not depend on which buttons the box
    // has.
    EXPECT_EQ(seen.flags & 0xF0u, static_cast<unsigned>(MB_ICONERROR));
    form->Free();
}

}  // namespace
}  // namespace ui
