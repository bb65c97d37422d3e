// The window walk on a real X server: another client's windows among the program's own, by
// the window manager's client list, their titles read and their closing asked for.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QWidget>
#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui_test_support.h"
#include "support/other_x_client.h"

namespace ui {
namespace {

class DesktopWindowsTest : public test::FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        other = orv_test::OtherXClient::Connect();
        if (other == nullptr || std::string(getenv("QT_QPA_PLATFORM") ? getenv("QT_QPA_PLATFORM") : "") != "xcb")
            GTEST_SKIP() << "needs an X display and QT_QPA_PLATFORM=xcb";
        form->SetCaption("Orvane - Training");
        form->Show();
    }

    struct Seen {
        HWND window;
        std::string title;
    };
    static std::vector<Seen> Walk() {
        std::vector<Seen> seen;
        for (HWND w = FindWindowA(nullptr, nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
            char title[129];
            GetWindowTextA(w, title, sizeof title);
            seen.push_back({w, title});
        }
        return seen;
    }
    xcb_window_t OwnWindow() const { return static_cast<xcb_window_t>(form->Widget()->winId()); }

    std::unique_ptr<orv_test::OtherXClient> other;
};

TEST_F(DesktopWindowsTest, TheWalkSeesTheListedWindowsInTheirOrderOursByOurHandles) {
    const xcb_window_t viewer = other->MakeWindow("GAUGES - Document \xE2\x80\x94 Viewer \xC3\xA9", true, true);
    const xcb_window_t old = other->MakeWindow("Caf\xE9 - Old viewer", false, false);
    other->List({viewer, OwnWindow(), old});

    const std::vector<Seen> seen = Walk();
    ASSERT_EQ(seen.size(), 3u);
    // _NET_WM_NAME in UTF-8 and WM_NAME in Latin-1, both read as cp1252.
    EXPECT_EQ(seen[0].title, "GAUGES - Document \x97 Viewer \xE9");
    EXPECT_EQ(seen[1].window, form->Handle());
    EXPECT_EQ(seen[1].title, "Orvane - Training");
    EXPECT_EQ(seen[2].title, "Caf\xE9 - Old viewer");
    EXPECT_EQ(FindWindowA(nullptr, "caf\xE9 - old viewer"), seen[2].window);
    EXPECT_EQ(FindWindowA("TForm", nullptr), form->Handle());
    EXPECT_TRUE(IsWindow(seen[0].window));
    // Another program's window is never hidden, nor sent anything but the request to close.
    EXPECT_FALSE(ShowWindow(seen[0].window, SW_HIDE));
    EXPECT_EQ(SendMessageA(seen[0].window, WM_PAINT, 0, 0), 0);
    // Of another program's window no process is known; ours are this process's.
    uint32_t process = 1;
    EXPECT_EQ(GetWindowThreadProcessId(seen[0].window, &process), 0u);
    EXPECT_EQ(process, 0u);
    EXPECT_EQ(GetWindowThreadProcessId(form->Handle(), &process), static_cast<uint32_t>(getpid()));
    EXPECT_EQ(process, static_cast<uint32_t>(getpid()));

    // A hidden window of ours is not on the desktop's list but still walked, after it.
    auto* hidden = new TForm(nullptr);
    hidden->SetCaption("Hidden");
    EXPECT_EQ(Walk().back().window, hidden->Handle());
    hidden->Free();
}

TEST_F(DesktopWindowsTest, CloseAsksTheOtherProgramsWindowAsAWindowManagerWould) {
    const struct {
        bool takesDeleteProtocol;
        const char* request;
    } cases[] = {{true, "WM_DELETE_WINDOW"}, {false, "_NET_CLOSE_WINDOW"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const xcb_window_t viewer = other->MakeWindow("GAUGES - Document", true, c.takesDeleteProtocol);
        other->List({OwnWindow(), viewer});
        const HWND found = FindWindowA(nullptr, "gauges - document");
        ASSERT_NE(found, nullptr);
        ASSERT_NE(found, form->Handle());
        SendMessageA(found, WM_CLOSE, 0, 0);
        EXPECT_EQ(other->CloseRequestFor(viewer), c.request);
        EXPECT_TRUE(form->Visible());
    }
}

// Requests reach the other client in the order they were made, so the last window's request
// coming first shows that nothing before it asked any window to close.
TEST_F(DesktopWindowsTest, OnlyWMCloseToAWindowStillListedAsksItToClose) {
    const xcb_window_t viewer = other->MakeWindow("GAUGES - Document", true, true);
    const xcb_window_t gone = other->MakeWindow("GAUGES.PDF", true, false);
    const xcb_window_t last = other->MakeWindow("Last", true, true);
    other->List({viewer, gone, last});
    const HWND goneHandle = FindWindowA(nullptr, "GAUGES.PDF");
    ASSERT_NE(goneHandle, nullptr);
    other->List({viewer, last});
    EXPECT_FALSE(IsWindow(goneHandle));

    const HWND found = FindWindowA(nullptr, "gauges - document");
    ASSERT_NE(found, nullptr);
    for (const unsigned msg : {WM_NULL, WM_PAINT, WM_ERASEBKGND, WM_SHOWWINDOW, WM_USER, WM_USER + 1}) {
        SCOPED_TRACE(msg);
        EXPECT_EQ(SendMessageA(found, msg, 1, 0), 0);
    }
    EXPECT_FALSE(SendNotifyMessageA(found, WM_CLOSE, 0, 0));
    SendMessageA(goneHandle, WM_CLOSE, 0, 0);
    SendMessageA(FindWindowA(nullptr, "Last"), WM_CLOSE, 0, 0);
    EXPECT_EQ(other->NextCloseRequest().window, last);
    EXPECT_TRUE(form->Visible());
}

TEST_F(DesktopWindowsTest, WithoutAClientListTheWalkSeesOurWindowsAlone) {
    other->MakeWindow("GAUGES - Document", true, true);
    other->Unlist();
    const std::vector<Seen> seen = Walk();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].window, form->Handle());
}

}  // namespace
}  // namespace ui
