// Window handles and sent messages among this program's own windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"
#include "platform/ui/ui_test_support.h"

namespace ui {
namespace {

// Messages sent to forms by handle are checked here for where they arrive, in what order, and what
// comes back to the sender. Test forms override WndProc or Dispatch to record or drop a message
// before handing the rest to TForm, and the tests compare that record, the call's result or the
// form's visible state. The two message numbers lie above WM_USER, so they stay clear of system
// messages such as WM_CLOSE. Forms are made without an owner, so each test must free its own.
constexpr unsigned WM_OUTER = WM_USER + 2;
constexpr unsigned WM_INNER = WM_USER + 3;

class TLoggingForm : public TForm {
public:
    explicit TLoggingForm(TComponent* owner) : TForm(owner) {}
    std::vector<std::string> log;
    bool dropClose = false;

    // Returning early keeps WM_CLOSE from the base form, so its closing code never runs while
    // dropClose is set.
    void WndProc(TMessage& message) override {
        if (message.Msg == WM_CLOSE && dropClose) return;
        TForm::WndProc(message);
    }
    void Dispatch(TMessage& message) override {
        if (message.Msg == WM_OUTER) {
            log.push_back("outer start");
            // The nested send returns only after the WM_INNER branch has logged, which puts "inner
            // 7,8" between the two outer entries; a queued message would land after "outer end".
            SendMessageA(Handle(), WM_INNER, 7, 8);
            log.push_back("outer end");
            // This value becomes SendMessageA's return value in the sender.
            message.Result = 42;
            return;
        }
        if (message.Msg == WM_INNER) {
            log.push_back("inner " + std::to_string(message.WParam) + "," + std::to_string(message.LParam));
            return;
        }
        // Unlike the two private messages, a paint is logged and still goes on to the base
        // handler.
        if (message.Msg == WM_PAINT) log.push_back("paint");
        TForm::Dispatch(message);
    }
};

using MessagesTest = test::ApplicationTest;

TEST_F(MessagesTest, SentMessagesRunTheHandlerInsideTheCallAndReEnterIt) {
    auto* form = new TLoggingForm(nullptr);
    EXPECT_EQ(SendMessageA(form->Handle(), WM_OUTER, 0, 0), 42);
    EXPECT_EQ(form->log, (std::vector<std::string>{"outer start", "inner 7,8", "outer end"}));
    form->log.clear();
    EXPECT_TRUE(SendNotifyMessageA(form->Handle(), WM_INNER, 1, 2));
    EXPECT_EQ(form->log, (std::vector<std::string>{"inner 1,2"}));
    form->Free();
}

TEST_F(MessagesTest, HandlesThatAreNotOursAreRefused) {
    auto* form = new TLoggingForm(nullptr);
    // Taken before Free, since the form can't be asked for its handle afterwards.
    HWND gone = form->Handle();
    form->Free();
    EXPECT_EQ(SendMessageA(gone, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(SendNotifyMessageA(gone, WM_USER, 0, 0));
    EXPECT_EQ(SendMessageA(nullptr, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_FALSE(ShowWindow(gone, SW_HIDE));
}

TEST_F(MessagesTest, EveryWindowedControlHasItsOwnHandle) {
    auto* form = new TLoggingForm(nullptr);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    EXPECT_NE(panel->Handle(), nullptr);
    EXPECT_NE(panel->Handle(), form->Handle());
    EXPECT_TRUE(IsWindow(panel->Handle()));
    // The panel is owned by the form, so it goes too.
    form->Free();
}

TEST_F(MessagesTest, CloseMessageClosesTheFormUnlessItsWindowProcedureDropsIt) {
    auto* form = new TLoggingForm(nullptr);
    int closes = 0;
    form->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    form->Show();
    form->dropClose = true;
    SendMessageA(form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(form->Visible());
    form->dropClose = false;
    SendMessageA(form->Handle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(form->Visible());
    // Two closes were sent but one counted: the dropped one never reached OnClose.
    EXPECT_EQ(closes, 1);
    form->Free();
}

TEST_F(MessagesTest, WindowLookupWalksOurOwnTopLevelWindows) {
    auto* first = new TLoggingForm(nullptr);
    first->SetCaption("Orvane - Training");
    auto* second = new TForm(nullptr);
    second->SetCaption("Manual.pdf - Viewer");

    // A null class name matches any class, and the title is compared without regard to case.
    EXPECT_EQ(FindWindowA(nullptr, "manual.pdf - viewer"), second->Handle());
    EXPECT_EQ(FindWindowA("TLoggingForm", nullptr), first->Handle());
    EXPECT_EQ(FindWindowA("Shell_TrayWnd", nullptr), nullptr);

    std::vector<std::string> titles;
    // With both arguments null the search yields a starting window, and GW_HWNDNEXT steps on until
    // null.
    for (HWND w = FindWindowA(nullptr, nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        char title[129];
        GetWindowTextA(w, title, sizeof title);
        titles.push_back(title);
    }
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Orvane - Training"), titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Manual.pdf - Viewer"), titles.end());

    char small[7];
    // Seven bytes hold six characters and the terminator, which the returned count leaves out.
    EXPECT_EQ(GetWindowTextA(first->Handle(), small, sizeof small), 6);
    EXPECT_STREQ(small, "Orvane");
    second->Free();
    first->Free();
}

TEST_F(MessagesTest, BroadcastReachesEveryTopLevelWindow) {
    auto* a = new TLoggingForm(nullptr);
    auto* b = new TLoggingForm(nullptr);
    SendMessageA(HWND_BROADCAST, WM_PAINT, 0, 0);
    EXPECT_EQ(a->log, (std::vector<std::string>{"paint"}));
    EXPECT_EQ(b->log, (std::vector<std::string>{"paint"}));
    b->Free();
    a->Free();
}

class TShowWatchForm : public TForm {
public:
    TShowWatchForm() : TForm(nullptr) {}
    std::vector<uintptr_t> shows;
    void WndProc(TMessage& m) override {
        // WParam is 1 when the form is being shown and 0 when hidden.
        if (m.Msg == WM_SHOWWINDOW) shows.push_back(m.WParam);
        TForm::WndProc(m);
    }
};

TEST_F(MessagesTest, ShowingAndHidingAFormSendsItShowWindow) {
    auto* watch = new TShowWatchForm();
    // Drops anything recorded during construction, so only the Show and Hide below are compared.
    watch->shows.clear();
    watch->Show();
    watch->Hide();
    EXPECT_EQ(watch->shows, (std::vector<uintptr_t>{1, 0}));
    watch->Free();
}

}  // namespace
}  // namespace ui
