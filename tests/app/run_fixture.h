// A one-step product (catalogues, GROUP and USERS files) with the main window, the user
// list and the message box. Modal forms are answered from a queue (OK when it is empty);
// scenes are skipped, so every question ends its scene at once.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/orv_win.h"
#include "engine/vte.h"
#include "engine/sprite.h"
#include "forms/list_user.h"
#include "foundation/msg_box.h"
#include "foundation/options.h"
#include "platform/runtime/clock.h"
#include "records/record_access.h"
#include "records/user_log.h"
#include "isam/isam.h"
#include "support/training_product_test.h"

using orv_test::RunQuestion;

// The list and the box a session made.
inline void FreeSessionForms() {
    UsrList->Free();
    WinBox->Free();
    UsrList = nullptr;
    WinBox = nullptr;
}

// The window goes away without its shut-down. The scene's controls belong to the window: the
// engine goes first, as at shut-down.
inline void CloseRunWindow(TOrvWin*& win) {
    if (win == nullptr) return;
    win->OnDestroy = nullptr;
    win->Run.RunLog.reset();
    win->Engine.reset();
    SceneParent = nullptr;
    SceneImage = nullptr;
    win->Free();
    win = nullptr;
}

class RunTest : public orv_test::TrainingProductTest {
protected:
    static constexpr const char* DataFolder = "PROD/ABC/GB";

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EnterProgramFolder("ABC.1"));
        OptionFlags = OPT_NOSCENE;
        rt::SRand(7);
        AppConfig.Set(CFG_DIRECTORY, "PMP");
        AppConfig.Set(CFG_START, "1");
        WriteCommon();
        MessageKey = static_cast<uint16_t>(NumericKey);
        WriteStep({{"Which valve?", "\nValve A\nValve B\nValve C", "X100 Y50 W200\n## Not A\n## Yes, B\n## Not C",
                    "K[2100:200] BR2 PT10 LDE- F7 P0:[-]"},
                   {"Pressure?", "\nLow\nHigh", "\n## Too low\n## Right", "K[2100:200] BR2 PT5 LDE- F8 P0:[-]"},
                   {"Well done", "\n", "", ""}});
        ASSERT_NO_FATAL_FAILURE(BuildUsers("G 1 Pumps\nU 1 1 Anna\n", DataFolder, DataFolder));
        MakeRecordFiles();
        GroupFile->SetKey(SK_ID);
        ASSERT_GE(GroupFile->Open(temp.Win(std::string(DataFolder) + "/GROUP"), ISM_INOUT, GROUP_RECORD_LENGTH), 0);
        UserFile->SetKey(SK_GROUP_ID);
        ASSERT_GE(UserFile->Open(temp.Win(std::string(DataFolder) + "/USERS"), ISM_INOUT, USER_RECORD_LENGTH), 0);

        ui::SetModalHook([this](ui::TForm& form) { Answer(form); });
        WinBox = ui::NewForm<TWinBox>(nullptr);
        UsrList = ui::NewForm<TUsrList>(nullptr);
        OpenWindow();
    }

    void TearDown() override {
        ui::SetModalHook(nullptr);
        CloseWindow();
        FreeSessionForms();
        RunFromCD = 0;
        LeaveProgramFolder();
    }

    void OpenWindow() {
        win = ui::NewForm<TOrvWin>(nullptr);
        win->Timer->SetEnabled(false);
    }
    // An interruption: the window goes away without Stop and without its shut-down, which
    // would free the program-wide objects the fixture owns.
    void CloseWindow() { CloseRunWindow(win); }

    void WriteCommon() {
        std::vector<std::string> texts(205);
        texts[4] = "Welcome";
        texts[33] = "Stop the training?";
        texts[45] = "Are you %1?";
        texts[46] = "Group %1";
        texts[55] = "Step %1";
        texts[57] = "Score %1";
        texts[59] = "Bad context line (%1 values, message %2): %3";
        texts[60] = "End";
        texts[61] = "Training finished";
        texts[62] = "Start";
        texts[68] = "Right, %1 points";
        texts[69] = "Answer %1 is wrong";
        texts[75] = "See page %1";
        texts[76] = "Error";
        texts[78] = "Score file %1 %2";
        texts[101] = "metric";
        texts[200] = "%1 works elsewhere";
        texts[201] = "In use";
        texts[202] = "Server %1 is silent";
        texts[203] = "Server";
        texts[204] = "error %1";
        LoadCommon(std::move(texts));
    }

    // Chooses user 1 of group 1 and starts the run as the user list would.
    void Start() {
        UsrList->SetTag(1 * 256 + 1);
        win->StartSession();
    }
    // Presses answer k (1..6) with the keyboard.
    void Key(char key) { win->FormKeyPress(win, key); }

    UserRecord Stored() {
        UserRecord record = BlankUserRecord();
        EXPECT_TRUE(ReadUserRecord(*UserFile, record));
        return record;
    }
    std::string ScoreFile() { return temp.Read(std::string(DataFolder) + "/SCO001.001"); }
    std::string History() {
        HistoryFile.Flush();
        return temp.Read(std::string(DataFolder) + "/HST001.001");
    }

    void Press(int result) { answers.push_back(result); }
    void Answer(ui::TForm& form) {
        if (auto* box = dynamic_cast<TWinBox*>(&form)) boxes.push_back(box->Label->Caption());
        else boxes.push_back(form.Name());
        int result = 1;
        if (!answers.empty()) {
            result = answers.front();
            answers.pop_front();
        }
        form.SetModalResult(result);
    }

    TOrvWin* win = nullptr;
    std::deque<int> answers;
    std::vector<std::string> boxes;
};
