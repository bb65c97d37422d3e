// The sample product run by the program: a fresh copy of the built sample as the program
// folder, the program's forms made as its entry makes them, the trainee chosen in the user
// list. In automatic mode (option x) only the clock runs: scenes play, answers are given at
// the automatic pace, the step ends, the next step is drawn, and the run ends. By hand, the
// password is typed and the scene question is answered through the valve's pop-up menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/orv_win.h"
#include "engine/avi.h"
#include "forms/about.h"
#include "forms/list_user.h"
#include "forms/user_opt.h"
#include "engine/sprite.h"
#include "engine/vte.h"
#include "foundation/history_file.h"
#include "foundation/config.h"
#include "foundation/options.h"
#include "isam/isam.h"
#include "platform/runtime/byte_order.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/paths.h"
#include "platform/ui/application.h"
#include "platform/ui/label.h"
#include "platform/ui/list_view.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/menus.h"
#include "platform/ui/rich_edit.h"
#include "platform/ui/system_box.h"
#include "platform/ui/ui_test_support.h"
#include "records/io_isam.h"
#include "records/record_access.h"
#include "records/record_files.h"
#include "records/training_records.h"
#include "records/user_log.h"
#include "support/product_run_test.h"

namespace {

namespace fs = std::filesystem;

// The sample's first step: points of each question (0 for the information page), and the
// scene question, which automatic mode answers with answer 1, its right answer.
constexpr int StepOneQuestions = 6;
constexpr int StepTwoQuestions = 6;
constexpr int32_t FullPoints[StepOneQuestions] = {0, 10, 20, 10, 10, 5};
constexpr int SceneQuestion = 2;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SampleRun : public orv_test::ProductRunTest {
protected:
    // Starts the program on a fresh copy of the sample whose INI file holds that Flag= value.
    void StartProgram(const std::string& flags) { ProductRunTest::StartProgram(ORV_SAMPLE_DIR, flags); }

    // Picks the entry of that caption in the pop-up menu of the scene object of that id.
    void PickMenuEntry(int id, const std::string& caption) {
        Sprite* object = OrvWin->Engine->ObjectAt(KindBmp, OrvWin->Engine->FindIndex(id, KindBmp));
        ASSERT_NE(object, nullptr);
        ASSERT_NE(object->Image, nullptr);
        ui::TMenu* menu = object->Image->PopupMenu();
        for (int i = 0; i < menu->Items()->Count(); ++i) {
            if (menu->Items()->Items(i)->Caption() != caption) continue;
            menu->Items()->Items(i)->Click();
            return;
        }
        FAIL() << caption << " is not in the menu";
    }

    fs::path Data(const std::string& name) const { return fs::path(temp.Host()) / "DEMO" / "GB" / name; }

    UserRecord Stored(int32_t group, int32_t user) const { return ProductRunTest::Stored("DEMO/GB", group, user); }
};

TEST_F(SampleRun, AutomaticModeRunsStepOneAndTheRunEndsWhenStepTwoIsDrawn) {
    // One answer a second, no splash.
    StartProgram("-x1 -w");
    ASSERT_EQ(ui::Application->Tag(), 1) << "start-up did not finish";
    ASSERT_TRUE(OptionFlags & OPT_AUTO);
    ui::test::AdvanceClock(3000);
    ASSERT_TRUE(UsrList->Visible());
    Choose("ALICE");
    ASSERT_EQ(UsrList->Tag(), 1 * 256 + 1);

    // The end of the run writes the score file of both steps' questions; automatic mode then
    // starts the same trainee again, who saves nothing before the first answer.
    const size_t endSize = 16 + 24 * (StepOneQuestions + StepTwoQuestions);
    const fs::path scorePath = Data("SCO001.001");
    bool ended = false;
    for (int tick = 0; tick < 20 * 60 * 5 && !ended; ++tick) {
        ui::test::AdvanceClock(50);
        std::error_code missing;
        ended = fs::file_size(scorePath, missing) == endSize;
    }
    ASSERT_TRUE(ended) << "the run did not end within five minutes";
    EXPECT_TRUE(systemBoxes.empty()) << systemBoxes.front();

    // Progress record: the run is over, step 2 was counted but not presented.
    const UserRecord alice = Stored(1, 1);
    EXPECT_EQ(alice.RunState, -1);
    EXPECT_EQ(alice.Step, 1);
    EXPECT_EQ(alice.FirstStep, 2);
    EXPECT_EQ(alice.MaxStep, 2);
    EXPECT_EQ(alice.Question, StepOneQuestions);
    EXPECT_EQ(alice.QuestionTotal, StepOneQuestions + StepTwoQuestions);
    EXPECT_EQ(alice.StepBase, StepOneQuestions);
    EXPECT_EQ(alice.HistoryTag, 3);
    EXPECT_EQ(alice.Retries, 0);
    EXPECT_EQ(alice.OptionsAllowed, 1);
    EXPECT_EQ(alice.NameText(), "ALICE");

    // Score file: per-step counts and states, then six blocks of N values.
    const std::string score = ReadFile(scorePath);
    const int n = alice.QuestionTotal;
    const auto at = [&score, n](int block, int q) {
        return static_cast<int32_t>(rt::LoadLe32(&score[16 + 4 * (block * n + q)]));
    };
    EXPECT_EQ(rt::LoadLe32(&score[0]), static_cast<uint32_t>(StepOneQuestions));
    EXPECT_EQ(rt::LoadLe32(&score[4]), static_cast<uint32_t>(StepTwoQuestions));
    EXPECT_EQ(static_cast<int32_t>(rt::LoadLe32(&score[8])), -1);
    EXPECT_EQ(rt::LoadLe32(&score[12]), 0u);
    enum Block { Points, MaxPoints, Reserved, Seconds, Views, States };
    int32_t gained = 0;
    int32_t offered = 0;
    for (int q = 0; q < n; ++q) {
        SCOPED_TRACE("question " + std::to_string(q + 1));
        EXPECT_EQ(at(Reserved, q), 0);
        if (q >= StepOneQuestions) {
            // Step 2's questions are counted and never presented.
            EXPECT_EQ(at(Points, q), -1);
            EXPECT_EQ(at(Views, q), 0);
            continue;
        }
        EXPECT_EQ(at(Views, q), 1);
        EXPECT_GE(at(Seconds, q), 0);
        if (q == 0) {
            // The information page is left with Next and never scored.
            EXPECT_EQ(at(Points, q), -1);
            EXPECT_EQ(at(States, q), 0);
            continue;
        }
        EXPECT_EQ(at(MaxPoints, q), FullPoints[q]);
        EXPECT_EQ(at(States, q), 3);
        if (q == SceneQuestion) {
            EXPECT_EQ(at(Points, q), FullPoints[q]);
        } else {
            EXPECT_TRUE(at(Points, q) == 0 || at(Points, q) == FullPoints[q]) << at(Points, q);
        }
        gained += at(Points, q);
        offered += at(MaxPoints, q);
    }
    EXPECT_EQ(alice.Score, gained);
    EXPECT_EQ(alice.MaxScore, offered);

    // Automatic mode writes no history lines; the run's start emptied the history file.
    ASSERT_TRUE(fs::exists(Data("HST001.001")));
    EXPECT_EQ(ReadFile(Data("HST001.001")), "");
    // The scene was saved with each answer.
    EXPECT_TRUE(fs::exists(fs::path(temp.Host()) / "CTX" / "CTX001.001"));
    // The login question, then the right scene answer's box, empty because the answer came
    // from the automatic button rather than the valve's menu; no welcome or end box.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Are you ALICE?", ""}));
}

}  // namespace

TEST_F(SampleRun, ThePasswordUserAnswersTheSceneQuestionThroughTheValvesMenu) {
    StartProgram("-i -e -w");
    password = "VALVE";
    ui::test::AdvanceClock(3000);
    Choose("BRUNO");
    ASSERT_EQ(UsrList->Tag(), 1 * 256 + 2);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "Are you BRUNO?");
    EXPECT_EQ(boxes[1], "Password");
    EXPECT_EQ(boxes[2].rfind("Welcome to the sample training.", 0), 0u) << boxes[2];

    PlayScene();  // the information page
    ASSERT_TRUE(OrvWin->BitBtn1->Enabled());
    OrvWin->BitBtn1->Click();
    PlayScene();  // the gauge
    char key = '2';
    OrvWin->FormKeyPress(OrvWin, key);
    EXPECT_EQ(OrvWin->Run.UserRec.Score, 10);
    ASSERT_TRUE(OrvWin->InfoText->Parent()->Visible());
    OrvWin->BitBtn1->Click();
    PlayScene();  // the valve slides onto the line
    EXPECT_FALSE(OrvWin->BitBtn1->Enabled());
    PickMenuEntry(104, "Close the valve");  // wrong: the points are halved
    EXPECT_EQ(OrvWin->Run.UserRec.Question, 3);
    EXPECT_EQ(OrvWin->Run.Question.Points, 10);
    PickMenuEntry(104, "Open the valve");  // right: the next question follows at once
    EXPECT_EQ(OrvWin->Run.UserRec.Question, 4);
    EXPECT_EQ(OrvWin->Run.UserRec.Score, 20);
    EXPECT_EQ(OrvWin->Run.UserRec.MaxScore, 30);
    EXPECT_EQ(boxes.back(), "You acted on the feed valve.");

    HistoryFile.Flush();
    EXPECT_EQ(ReadFile(Data("HST002.001")), "#F2 E1 Q2 2:2 N3 \n#F3 E1 Q3 1:2 N3 \n#F3 E1 Q3 1:1 N3 \n");
    const UserRecord bruno = Stored(1, 2);
    EXPECT_EQ(bruno.RunState, 1);
    EXPECT_EQ(bruno.Question, 3);
    EXPECT_EQ(bruno.Score, 20);
}

// French chosen at the second question: the next texts come in French, while the run keeps
// the records it began with; the user list shows the French ones once the run is over.
TEST_F(SampleRun, ALanguageSwitchDuringARunLeavesItsRecordsWhereItBegan) {
    StartProgram("-i -e -w");
    password = "VALVE";
    ui::test::AdvanceClock(3000);
    const UserRecord frenchBefore = ProductRunTest::Stored("DEMO/FR", 1, 2);
    Choose("BRUNO");
    PlayScene();
    OrvWin->BitBtn1->Click();
    PlayScene();  // the gauge
    ui::TMenuItem* french = nullptr;
    for (int i = 0; i < OrvWin->Language->Count(); ++i)
        if (OrvWin->Language->Items(i)->Name() == "FR") french = OrvWin->Language->Items(i);
    ASSERT_NE(french, nullptr);
    OrvWin->LanguageClick(french);
    ASSERT_STREQ(AppConfig.Get(CfgLanguage), "FR");

    char key = '2';
    OrvWin->FormKeyPress(OrvWin, key);
    OrvWin->BitBtn1->Click();
    PlayScene();  // the valve, presented after the switch with its French menu
    PickMenuEntry(104, "Ouvrir la vanne");
    ASSERT_EQ(OrvWin->Run.UserRec.Question, 4);

    HistoryFile.Flush();
    EXPECT_EQ(ReadFile(Data("HST002.001")), "#F2 E1 Q2 2:2 N3 \n#F3 E1 Q3 1:1 N3 \n");
    const UserRecord bruno = Stored(1, 2);
    EXPECT_EQ(bruno.Question, 3);
    EXPECT_EQ(bruno.Score, 30);
    EXPECT_EQ(ReadFile(Data("SCO002.001")).size(), 16 + 24 * static_cast<size_t>(bruno.QuestionTotal));
    const fs::path frenchFolder = fs::path(temp.Host()) / "DEMO" / "FR";
    EXPECT_FALSE(fs::exists(frenchFolder / "SCO002.001"));
    EXPECT_FALSE(fs::exists(frenchFolder / "HST002.001"));
    const UserRecord frenchAfter = ProductRunTest::Stored("DEMO/FR", 1, 2);
    EXPECT_EQ(frenchAfter.RunState, frenchBefore.RunState);
    EXPECT_EQ(frenchAfter.Question, frenchBefore.Question);
    EXPECT_EQ(frenchAfter.Score, frenchBefore.Score);

    for (const char right : {'2', '4', '2'}) {
        PlayScene();
        key = right;
        OrvWin->FormKeyPress(OrvWin, key);
        OrvWin->BitBtn1->Click();
    }
    ASSERT_FALSE(OrvWin->Run.IsOpen());
    EXPECT_EQ(Stored(1, 2).RunState, -1);
    ASSERT_TRUE(UsrList->Visible());
    EXPECT_NE(UserFile->FullPath.find("\\FR\\"), std::string::npos) << UserFile->FullPath;
}

// The welcome page's "Welcome" is bold and underlined, the gauge question is serif, and its
// explanation panel holds each of its lines whole in a text box as wide as the panel.
TEST_F(SampleRun, QuestionTextsShowTheirMarkupAndTheExplanationFitsItsPanel) {
    StartProgram("-i -e -w");
    password = "VALVE";
    ui::test::AdvanceClock(3000);
    Choose("BRUNO");
    for (ui::TRichEdit* text : {OrvWin->Label40, OrvWin->InfoText, OrvWin->Label1, OrvWin->Label6})
        EXPECT_TRUE(text->ReadOnly()) << text->Name() << " would show a caret";
    PlayScene();
    ASSERT_EQ(OrvWin->Label40->Text().rfind("Welcome to", 0), 0u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(OrvWin->Label40->AttributesAt(i).Style, (ui::TFontStyles{ui::fsBold, ui::fsUnderline})) << i;
    EXPECT_EQ(OrvWin->Label40->AttributesAt(7).Style, ui::TFontStyles{});

    OrvWin->BitBtn1->Click();
    PlayScene();
    for (int i = 0; i < OrvWin->Label40->TextLength(); ++i)
        EXPECT_EQ(OrvWin->Label40->AttributesAt(i).Name, "DejaVu Serif") << i;

    char key = '1';
    OrvWin->FormKeyPress(OrvWin, key);
    ui::TRichEdit* info = OrvWin->InfoText;
    ASSERT_TRUE(OrvWin->PanelInfo->Visible());
    ASSERT_EQ(info->Text(), "Too low: the display reads 4.0, not 2.\nSee page 1 of the document.");
    EXPECT_EQ(info->Left() + info->Width() + info->Left(), OrvWin->PanelInfo->Width()) << "a strip beside the text";
    EXPECT_LE(info->Top() + info->Height(), OrvWin->PanelInfo->Height()) << "the text box's bottom is cut";
    int linesHeight = 0;
    for (const ui::TLineExtent& line : info->LineExtents()) {
        EXPECT_LT(line.Width, info->Width()) << "a line wraps";
        linesHeight += line.Height;
    }
    // The frame and the document margin take two pixels on each side.
    EXPECT_LE(linesHeight + 4, info->Height()) << "the last line is cut";
}

TEST_F(SampleRun, TheRunLeftHalfDoneResumesAtItsFourthQuestion) {
    StartProgram("-i -e -w");
    ui::test::AdvanceClock(3000);
    ASSERT_TRUE(UsrList->Visible());
    Choose("JEAN DUPONT");
    ASSERT_EQ(UsrList->Tag(), 1 * 256 + 3);
    // No welcome box for a run in progress; its score and scene are restored.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Are you JEAN DUPONT?"}));
    EXPECT_EQ(OrvWin->Run.UserRec.Question, 4);
    EXPECT_EQ(OrvWin->Run.UserRec.Score, 30);
    ASSERT_NE(OrvWin->Run.RunLog, nullptr);
    EXPECT_EQ(OrvWin->Run.RunLog->Points[1], 10);
    EXPECT_EQ(OrvWin->Run.RunLog->Points[2], 20);
    EXPECT_EQ(OrvWin->Run.Question.ScriptName, "SPEAKGB");
    EXPECT_TRUE(systemBoxes.empty()) << systemBoxes.front();
    PlayScene();
    char key = '2';
    OrvWin->FormKeyPress(OrvWin, key);
    EXPECT_EQ(OrvWin->Run.UserRec.Score, 40);
    HistoryFile.Flush();
    EXPECT_EQ(ReadFile(Data("HST003.001")), "#F2 E1 Q2 2:2 N3 \n#F3 E1 Q3 1:1 N3 \n#F4 E1 Q4 2:2 N3 \n");
}

TEST_F(SampleRun, TheNightShiftConfirmsNamesAndDavidSeesImperialUnits) {
    StartProgram("-i -e -w");
    ui::test::AdvanceClock(3000);
    UsrList->TreeView->SetSelected(UsrList->TreeView->Items()->Item(2));
    UsrList->TreeView->Click();
    typedName = "DAVID";
    Choose("DAVID");
    ASSERT_EQ(UsrList->Tag(), 2 * 256 + 2);
    // The group's INI file asks for the name and limits the step; DAVID's own sets the units.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Identity check");
    EXPECT_STREQ(AppConfig.Get(CfgCheckId), "1");
    EXPECT_STREQ(AppConfig.Get(CfgEvaluate), "4");
    EXPECT_STREQ(AppConfig.Get(CfgUnit), "US");
    EXPECT_EQ(OrvWin->Run.UserRec.TriesLeft, 4);
    PlayScene();
    OrvWin->BitBtn1->Click();
    EXPECT_EQ(OrvWin->Label1->Text(), "29 psi");
    EXPECT_EQ(OrvWin->Label2->Text(), "58 psi");

    // Four scored questions end the step, and with it the run: the sixth is never shown.
    const auto answer = [this](char key) {
        PlayScene();
        OrvWin->FormKeyPress(OrvWin, key);
    };
    answer('2');
    OrvWin->BitBtn1->Click();
    PlayScene();
    PickMenuEntry(104, "Open the valve");
    answer('2');
    OrvWin->BitBtn1->Click();
    answer('4');
    EXPECT_EQ(OrvWin->Run.UserRec.TriesLeft, 0);
    EXPECT_EQ(OrvWin->Run.UserRec.Question, 5);
    OrvWin->BitBtn1->Click();
    EXPECT_EQ(boxes.back(), "You have answered every question of the training. Well done!");
    const UserRecord david = Stored(2, 2);
    EXPECT_EQ(david.RunState, -1);
    EXPECT_EQ(david.Score, 50);
    EXPECT_EQ(david.MaxScore, 50);
}
