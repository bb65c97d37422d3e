#include "app/run_fixture.h"
#include "engine/scene_messages.h"
#include "engine/sprite.h"
#include "engine/vte.h"
#include "platform/ui/menus.h"
#include "tools/lde/lde_assembler.h"

namespace {

// A scene question whose scene ends at once, and a valve object whose pop-up entries choose
// answers or play scripts.
class RunSceneTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        OptionFlags = 0;
        WriteCatalogue("MSG/GB/VTE.MSG", {"", "no script %1", "no picture %1", "no tag %1", "opcode", "duplicate",
                                          "missing", "too many", "Scene error"});
        WriteScript("QUIET", "GoTo done\ndone:\n");
        WriteStep({{"Open the right valve", "scene", "", "K[2100:200] BR2 PT9 LDE QUIET F1 P0:[-]"},
                   {"Next one", "\nA\nB", "", "K[2100:200] BR1 PT4 LDE- F2 P0:[-]"}});
        WriteCatalogue(
            "MSG/GB/PMPVALVE.MSG",
            {"", "", "LDE- TPS0 MTX-\nLDE#1 TPS0 MTX-\nLDE#2 TPS0 MTX-\nLDEQUIET TPS0 MTX-", "Valve two is open"});
        win->Engine = std::make_unique<TVTE>();
        win->Engine->SetControls(win, win->Panel1, win->Image, nullptr);
        win->Engine->Reset();
    }

    void WriteScript(const std::string& name, const std::string& source) {
        const lde::AssembleResult result = lde::Assemble(source);
        ASSERT_TRUE(result.Ok) << result.Error;
        temp.Write("PROD/LDE/PMP" + name, std::string(result.Bytes.begin(), result.Bytes.end()));
    }

    void RunScene() {
        for (int i = 0; i < 20 && !win->Engine->IsAtEnd(); ++i) ui::test::AdvanceClock(50);
        ASSERT_TRUE(win->Engine->IsAtEnd());
    }

    // The valve as a creating command makes it, its menu named after its catalogue.
    ui::TImage* AddValve() {
        Sprite* valve = win->Engine->CreateObject(KindBmp, 77);
        EXPECT_NE(valve, nullptr);
        valve->CreateImage();
        ui::TPopupMenu* menu = valve->Image->PopupMenu();
        for (const char* caption : {"VALVE:valve", "close", "open", "look"}) {
            auto* item = new ui::TMenuItem(menu);
            item->SetCaption(caption);
            menu->Items()->Add(item);
        }
        return valve->Image;
    }

    void Choose(ui::TImage* valve, int entry) {
        valve->SetTag(entry);
        ui::SendMessageA(win->Handle(), WM_SCENECLICK, 0, 0);
    }
};

TEST_F(RunSceneTest, SceneEntriesChooseAnswersOrPlayScripts) {
    Start();
    RunScene();
    EXPECT_FALSE(win->BitBtn1->Enabled());
    ui::TImage* valve = AddValve();

    Choose(valve, 3);  // plays a script, evaluates nothing
    EXPECT_EQ(valve->Tag(), -1);
    EXPECT_EQ(win->Run.Question.ScriptName, "QUIET");
    EXPECT_EQ(win->Run.UserRec.MaxScore, 0);
    RunScene();

    Choose(valve, 9);  // beyond the entries: consumed, nothing run
    EXPECT_EQ(valve->Tag(), -1);
    EXPECT_EQ(win->Run.UserRec.MaxScore, 0);

    Choose(valve, 1);  // answer 1: wrong, the points are halved
    EXPECT_EQ(win->Run.Question.ChosenAnswer, 1);
    EXPECT_EQ(win->Run.Question.Points, 4);
    EXPECT_EQ(win->Run.UserRec.MaxScore, 9);
    EXPECT_EQ(win->Label40->Text(), "Valve two is open");

    Choose(valve, 2);  // answer 2: solved, the next question follows
    EXPECT_EQ(win->Run.UserRec.Score, 4);
    EXPECT_EQ(win->Run.UserRec.Question, 2);
    EXPECT_EQ(boxes.back(), "Valve two is open");
}

TEST_F(RunSceneTest, ClicksWaitForTheSceneAndMissingCataloguesAreReported) {
    Start();
    ui::TImage* valve = AddValve();
    Choose(valve, 2);  // the scene still plays
    EXPECT_EQ(valve->Tag(), 2);
    RunScene();
    std::filesystem::remove(temp.Host("MSG/GB/PMPVALVE.MSG"));
    Choose(valve, 2);
    EXPECT_EQ(valve->Tag(), -1);
    EXPECT_EQ(win->Run.UserRec.MaxScore, 0);
}

TEST_F(RunSceneTest, KeysWaitForTheSceneAndWorkWithoutOne) {
    WriteScript("SLOW", "Suspend 4\n");
    WriteStep({{"Which valve?", "\nA\nB", "", "K[2100:200] BR2 PT4 LDE SLOW F1 P0:[-]"},
               {"Again", "\nA\nB", "", "K[2100:200] BR2 PT6 LDE- F2 P0:[-]"}});
    Start();
    Key('2');  // the scene still plays
    EXPECT_EQ(win->Run.UserRec.MaxScore, 0);
    for (int i = 0; i < 100 && win->Engine->Ended == 0; ++i) ui::test::AdvanceClock(50);
    Key('2');
    EXPECT_EQ(win->Run.UserRec.Score, 4);
    win->BitBtn1->Click();
    Key('2');  // a question with nothing to play takes keys at once
    EXPECT_EQ(win->Run.UserRec.Score, 10);
}

TEST_F(RunSceneTest, EvaluationSavesTheScenePerUserOrPerQuestion) {
    struct Case {
        uint32_t options;
        const char* file;
    };
    // The second start continues the run at question 2; the per-user name does not change.
    for (const Case& c : {Case{OPT_QCONTEXT, "PROD/CTX/PMPS01Q01N1.CTX"}, Case{0, "PROD/CTX/CTX001.001"}}) {
        OptionFlags = c.options;
        Start();
        RunScene();
        win->Run.Question.ChosenAnswer = 1;
        win->EvaluateAnswer();
        EXPECT_TRUE(std::filesystem::exists(temp.Host(c.file))) << c.file;
        win->Run.RunLog.reset();
    }
    // A fixed run saves nothing.
    std::filesystem::remove_all(temp.Host("PROD/CTX"));
    OptionFlags = OPT_FIXEDRUN;
    Start();
    RunScene();
    win->Run.Question.ChosenAnswer = 1;
    win->EvaluateAnswer();
    EXPECT_FALSE(std::filesystem::exists(temp.Host("PROD/CTX/CTX001.001")));
}

// The feedback boxes of a scene answer are boxes of their own: each shows the icon its
// catalogue names, not the picture a new box starts with.
TEST_F(RunSceneTest, SceneFeedbackBoxesShowTheErrorAndInformationIcons) {
    WriteCatalogue("MSG/GB/MSGBOX.MSG",
                   {"Yes", "No", "OK", "Cancel", "Ignore", "Retry", "Abort", "", "ERR", "WARN", "QUEST", "INFO"});
    std::filesystem::create_directories(temp.Host("BMP"));
    for (const auto& [name, width] : {std::pair{"ERR", 20}, std::pair{"INFO", 26}}) {
        ui::TBitmap picture;
        picture.SetSize(width, 9);
        ASSERT_TRUE(picture.SaveToFile(temp.Win(std::string("BMP/") + name + ".BMP")));
    }
    std::vector<std::string> shown;
    ui::SetModalHook([&](ui::TForm& form) {
        auto* box = dynamic_cast<TWinBox*>(&form);
        if (box != nullptr && box != WinBox)
            shown.push_back(std::to_string(box->Image->Width()) + "x" + std::to_string(box->Image->Height()) +
                            (box->Silent ? " silent" : ""));
        form.SetModalResult(ui::mrOk);
    });
    Start();
    RunScene();
    ui::TImage* valve = AddValve();
    Choose(valve, 1);
    Choose(valve, 2);
    EXPECT_EQ(shown, (std::vector<std::string>{"20x9 silent", "26x9 silent"}));  // wrong, then right
}

}  // namespace
