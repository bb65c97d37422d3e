// A program folder with a one-step product (catalogues, GROUP and USERS files), the main
// window, the user list and the message box. Modal forms are answered from a queue (OK when
// it is empty); scenes are skipped, so every question ends its scene at once.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/orv_win.h"
#include "engine/vte.h"
#include "engine/sprite.h"
#include "forms/list_user.h"
#include "foundation/config.h"
#include "foundation/history_file.h"
#include "foundation/messages.h"
#include "foundation/msg_box.h"
#include "foundation/numeric_key.h"
#include "foundation/options.h"
#include "foundation/product.h"
#include "platform/runtime/clock.h"
#include "platform/ui/system_box.h"
#include "platform/ui/ui_test_support.h"
#include "records/record_access.h"
#include "records/record_files.h"
#include "records/user_log.h"
#include "records/user_session_lock.h"
#include "isam/isam.h"
#include "support/program_folder_scope.h"
#include "support/temp_folder.h"
#include "tools/msgc/msgc_writer.h"
#include "tools/users/users_builder.h"

struct RunQuestion {
    std::string text, answers, explanations, context;
};

// The list, the box, the files and the catalogue a session made, in the program's order.
inline void FreeSessionObjects() {
        UsrList->Free();
        WinBox->Free();
        UsrList = nullptr;
        WinBox = nullptr;
        HistoryFile.Close();
        UserSession.Release();
        FreeRecordFiles();
        delete CommonMessages;
        CommonMessages = nullptr;
        delete AppProduct;
        AppProduct = nullptr;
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

class RunTest : public testing::Test {
protected:
    static constexpr const char* DataFolder = "PROD/ABC/GB";

    void SetUp() override {
        ui::test::EnsureTestApplication();
        root = temp.Host();
        ASSERT_FALSE(root.empty());
        programFolder.emplace(
            root,
            [this](const ui::SystemBoxCall& call) {
                ++systemBoxes;
                systemTexts.push_back(call.text);
                return ui::IDOK;
            },
            orv_test::ProgramFolderScope::Sounds::Swallowed);
        ASSERT_TRUE(programFolder->Entered());
        OptionFlags = OPT_NOSCENE;
        rt::SRand(7);
        AppConfig.Set(CFG_LANGUAGE, "GB");
        AppConfig.Set(CFG_DIRECTORY, "PMP");
        AppConfig.Set(CFG_START, "1");
        AppConfig.Set(CFG_ROOTDIR, root.c_str());
        temp.Write("PRODUCT.DAT", "[Trainer][info][" + temp.Win("PROD") + "][ABC.1][2100:0200][6][x][GB]\n");
        AppProduct = new Product;
        ASSERT_EQ(AppProduct->Load(), 1);
        WriteCommon();
        WriteCatalogue("MSG/GB/MSGBOX.MSG", {"Yes", "No", "OK", "Cancel", "Ignore", "Retry", "Abort", "", "", "",
                                             "", ""});
        CommonMessages = new TMessages(temp.Win("MSG/GB/COMMON.MSG"), NumericKey);
        MessageKey = static_cast<uint16_t>(NumericKey);
        WriteStep({{"Which valve?", "\nValve A\nValve B\nValve C", "X100 Y50 W200\n## Not A\n## Yes, B\n## Not C",
                    "K[2100:200] BR2 PT10 LDE- F7 P0:[-]"},
                   {"Pressure?", "\nLow\nHigh", "\n## Too low\n## Right", "K[2100:200] BR2 PT5 LDE- F8 P0:[-]"},
                   {"Well done", "\n", "", ""}});
        temp.MakeDirs(DataFolder);
        const users::BuildResult built = users::BuildUserFiles(
            "G 1 Pumps\nU 1 1 Anna\n", temp.Win(std::string(DataFolder) + "/GROUP"),
            temp.Win(std::string(DataFolder) + "/USERS"));
        ASSERT_TRUE(built.ok) << built.error;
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
        FreeSessionObjects();
        RunFromCD = 0;
        programFolder.reset();
    }

    void OpenWindow() {
        win = ui::NewForm<TOrvWin>(nullptr);
        win->Timer->SetEnabled(false);
    }
    // An interruption: the window goes away without Stop and without its shut-down, which
    // would free the program-wide objects the fixture owns.
    void CloseWindow() { CloseRunWindow(win); }

    void WriteCatalogue(const std::string& relative, std::vector<std::string> texts) {
        msgc::CatalogueSpec spec;
        spec.texts = std::move(texts);
        temp.Write(relative, msgc::BuildCatalogue(spec));
    }
    void WriteStep(const std::vector<RunQuestion>& questions) {
        std::vector<std::string> texts;
        for (const RunQuestion& q : questions) {
            texts.push_back(q.text);
            texts.push_back(q.answers);
            texts.push_back(q.explanations);
            texts.push_back(q.context);
        }
        WriteCatalogue("MSG/GB/PMPSTEP01.MSG", std::move(texts));
    }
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
        WriteCatalogue("MSG/GB/COMMON.MSG", std::move(texts));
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

    orv_test::TempFolder temp;
    std::string root;
    std::optional<orv_test::ProgramFolderScope> programFolder;
    int systemBoxes = 0;
    std::vector<std::string> systemTexts;
    TOrvWin* win = nullptr;
    std::deque<int> answers;
    std::vector<std::string> boxes;
};
