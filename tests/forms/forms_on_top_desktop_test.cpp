// On a real X server with a window manager (--wm=fluxbox or --wm=openbox): while the user
// list, which stays on top, is up, the boxes of the main window (the closing question from
// Alt+F4 and from the frame's close button, the about box) must be seen on screen, where
// they lie, and the list must still take a trainee's click afterwards. The forms run on this
// process's main thread; a second thread acts as the trainee with xdotool and judges
// screenshots of the root window. Exit 77 where Xvfb, the window manager or a tool is missing.
#include <QApplication>
#include <QEventLoop>
#include <QTreeWidget>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "forms/about.h"
#include "forms/login_fixture.h"
#include "platform/ui/menus.h"
#include "platform/ui/modal.h"
#include "support/virtual_desktop.h"

namespace {

using orv_test::VirtualDesktop;

constexpr int Skipped = 77;

std::string& WindowManager() {
    static std::string name;
    return name;
}

std::string& ShotsFolder() {
    static std::string folder;
    return folder;
}

// Runs on the forms' thread and waits for it: the forms are only touched there.
void OnForms(const std::function<void()>& call) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), call, Qt::BlockingQueuedConnection);
}

class OnTopDesktopTest : public LoginTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LoginTest::SetUp());
        // The boxes run their own loops here: the trainee answers them.
        ui::SetModalHook(nullptr);
        ASSERT_NO_FATAL_FAILURE(BuildFiles("G 1 \"DAY SHIFT\"\nU 1 1 ALICE state=-1\nU 1 2 BRUNO state=-1\n"));
        Apropos = ui::NewForm<TApropos>(nullptr);
        Apropos->SetCaption("About Trainer");

        mainWindow->SetCaption("Trainer desk");
        mainWindow->SetBounds(100, 100, 900, 700);
        auto* menu = new ui::TMainMenu(mainWindow);
        auto* help = new ui::TMenuItem(mainWindow);
        help->SetCaption("&Help");
        menu->Items()->Add(help);
        auto* about = new ui::TMenuItem(mainWindow);
        about->SetCaption("&About");
        help->Add(about);
        about->OnClick = [](ui::TObject*) { Apropos->ShowModal(); };
        mainWindow->SetMenu(menu);
        mainWindow->OnCloseQuery = [](ui::TObject*, bool& canClose) {
            canClose = WinBox->ShowBox("Leave the training?", "Quit", BbYesNo, BiQuestion, 0, nullptr) == ui::mrYes;
        };
    }

    void TearDown() override {
        Apropos->Free();
        Apropos = nullptr;
        LoginTest::TearDown();
    }

    // The trainee's walk; empty when every box was seen and the list took the click, else why not.
    std::string Walk() {
        const auto list = VirtualDesktop::WaitWindow("^Choose yourself$");
        const auto main = VirtualDesktop::WaitWindow("^Trainer desk$");
        if (!list || !main) return "the main window and the user list did not both show";

        for (const char* way : {"alt+F4", "close button"}) {
            if (std::string(way) == "alt+F4") {
                VirtualDesktop::Activate(*main);
                VirtualDesktop::Keys("alt+F4");
            } else {
                const auto button = VirtualDesktop::CloseButton(*main);
                if (!button) return "the window manager tells no frame extents of the main window";
                VirtualDesktop::Click(button->first, button->second);
            }
            if (std::string reason = SeenOnScreen("^Quit$", WinBox, std::string("quit-") + way); !reason.empty())
                return "the closing question from " + std::string(way) + ": " + reason;
            if (std::string reason = Press(WinBox, "No"); !reason.empty()) return reason;
            if (!VirtualDesktop::WaitGone("^Quit$")) return "the closing question stayed after No";
        }

        VirtualDesktop::Activate(*main);
        VirtualDesktop::Keys("alt+h");
        if (!WaitMenuOpen()) return "Alt+H opened no menu";
        VirtualDesktop::Keys("a");
        if (std::string reason = SeenOnScreen("^About Trainer$", Apropos, "about"); !reason.empty())
            return "the about box: " + reason;
        VirtualDesktop::Keys("Escape");
        if (!VirtualDesktop::WaitGone("^About Trainer$")) return "the about box stayed after Escape";

        // The list still answers: a click on ALICE asks who she is, and Yes starts her run.
        int x = 0, y = 0;
        OnForms([&] {
            QTreeWidgetItem* item = UsrList->ListView->Items()->Item(0)->QtItem();
            QTreeWidget* view = item->treeWidget();
            const QPoint centre = view->viewport()->mapToGlobal(view->visualItemRect(item).center());
            x = centre.x();
            y = centre.y();
        });
        VirtualDesktop::Click(x, y);
        if (std::string reason = SeenOnScreen("^DAY SHIFT$", WinBox, "identity"); !reason.empty())
            return "the identity question after a click on ALICE: " + reason;
        if (std::string reason = Press(WinBox, "Yes"); !reason.empty()) return reason;
        if (!VirtualDesktop::WaitGone("^Choose yourself$")) return "the list stayed up after ALICE's login";
        return "";
    }

    // The window of that title is shown and its place on the screen shows the form's own
    // pixels (not the list's, nor what lay there before); tried until the screen settles.
    std::string SeenOnScreen(const std::string& title, ui::TForm* form, const std::string& name) {
        const auto window = VirtualDesktop::WaitWindow(title);
        if (!window) return "no window '" + title + "' appeared";
        const std::string path = ShotsFolder() + "/" + name + ".png";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        for (;;) {
            QImage own;
            OnForms([&] { own = form->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); });
            const orv_test::ScreenRect at = VirtualDesktop::Geometry(*window);
            const QImage screen = VirtualDesktop::Shot(path);
            int same = 0;
            for (int row = 0; row < own.height(); ++row) {
                for (int col = 0; col < own.width(); ++col) {
                    const QPoint p(at.x + col, at.y + row);
                    if (screen.rect().contains(p) && screen.pixel(p) == own.pixel(col, row)) ++same;
                }
            }
            const int all = own.width() * own.height();
            // A caret or a focus frame may change a few pixels between the two pictures.
            if (all > 0 && same * 10 >= all * 9) return "";
            if (std::chrono::steady_clock::now() > deadline)
                return std::to_string(all - same) + " of " + std::to_string(all) +
                       " pixels at its place are not its own (" + path + ")";
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    }

    static bool WaitMenuOpen() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            bool open = false;
            OnForms([&] { open = QApplication::activePopupWidget() != nullptr; });
            if (open) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // A trainee's click on the form's button of that caption.
    static std::string Press(ui::TForm* form, const std::string& caption) {
        bool found = false;
        int x = 0, y = 0;
        std::string formCaption;
        OnForms([&] {
            formCaption = form->Caption();
            ui::TButton* button = ui::test::FindButton(*form, caption);
            if (button == nullptr) return;
            found = true;
            const QPoint centre = button->Widget()->mapToGlobal(button->Widget()->rect().center());
            x = centre.x();
            y = centre.y();
        });
        if (!found) return "no button '" + caption + "' on " + formCaption;
        VirtualDesktop::Click(x, y);
        return "";
    }
};

TEST_F(OnTopDesktopTest, BoxesOpenedWhileTheListIsUpAreSeenAndTheListWorksAfterThem) {
    mainWindow->Show();
    UsrList->Show();
    QEventLoop loop;
    std::string failure;
    std::thread trainee([&] {
        failure = Walk();
        OnForms([&] {
            // A box the walk left open ends, so that the loop can.
            for (ui::TForm* form : ui::ModalForms()) form->SetModalResult(ui::mrCancel);
            loop.quit();
        });
    });
    loop.exec();
    trainee.join();
    EXPECT_EQ(failure, "") << "on " << WindowManager();
    EXPECT_EQ(mainWindow->starts, 1);
    EXPECT_EQ(mainWindow->tagAtStart, 257);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--wm=", 0) == 0) WindowManager() = arg.substr(5);
        if (arg.rfind("--shots=", 0) == 0) ShotsFolder() = arg.substr(8);
    }
    if (WindowManager().empty() || ShotsFolder().empty()) {
        std::fprintf(stderr, "usage: %s --wm=NAME --shots=FOLDER\n", argv[0]);
        return 2;
    }
    if (!orv_test::Installed("Xvfb") || !orv_test::Installed(WindowManager()) || !VirtualDesktop::HasTools()) {
        std::printf("SKIPPED: this test needs Xvfb, %s, xdotool, xprop, xwininfo and import\n",
                    WindowManager().c_str());
        return Skipped;
    }
    std::filesystem::create_directories(ShotsFolder());
    orv_test::TempFolder settings;
    VirtualDesktop desktop;
    if (const std::string reason = desktop.Start(WindowManager(), settings.Host()); !reason.empty()) {
        std::printf("FAILED before the forms: %s\n", reason.c_str());
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return RUN_ALL_TESTS();
}
