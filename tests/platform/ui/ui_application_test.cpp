// Start-up through the application object: form creation order, the main form, Terminate
// before the loop, and closing the main form. One test: the application is one per process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/test_seams.h"
#include "platform/ui/ui_test_support.h"

namespace ui {
namespace {

std::vector<std::string> events;

class TMainWin : public TForm {
public:
    explicit TMainWin(TComponent* owner) : TForm(owner) {
        OnCreate = [this](TObject*) {
            events.push_back(std::string("main create, main form set: ") +
                             (Application->MainForm() == this ? "yes" : "no"));
            Application->Terminate();
        };
    }
};

class TOtherWin : public TForm {
public:
    explicit TOtherWin(TComponent* owner) : TForm(owner) {
        OnCreate = [](TObject*) { events.push_back("other create"); };
        OnDestroy = [](TObject*) { events.push_back("other destroy"); };
    }
};

TMainWin* MainWin = nullptr;
TOtherWin* OtherWin = nullptr;

TEST(ApplicationTest, StartUpThatTerminatesEarlyStillCreatesTheFormsAndEndsTheLoopAtOnce) {
    test::EnsureTestApplication();
    bool loopRan = false;
    SetMessageLoopHook([&] { loopRan = true; });
    Application->CreateForm(MainWin);
    Application->CreateForm(OtherWin);
    EXPECT_EQ(Application->MainForm(), MainWin);
    Application->Run();
    EXPECT_FALSE(loopRan);
    EXPECT_FALSE(MainWin->Visible());
    Application->DestroyForms();
    EXPECT_EQ(events, (std::vector<std::string>{"main create, main form set: no", "other create", "other destroy"}));
    SetMessageLoopHook(nullptr);
}

}  // namespace
}  // namespace ui
