// A temporary folder made the program's own for a training product: the product table, the
// message-box and COMMON catalogues, step catalogues, GROUP and USERS files from the user-file
// maker, and the program-wide objects a session makes, freed again in the program's order.
// System boxes are answered OK, counted and their texts kept; sounds are swallowed.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/common_messages.h"
#include "foundation/config.h"
#include "foundation/history_file.h"
#include "foundation/messages.h"
#include "foundation/numeric_key.h"
#include "foundation/product.h"
#include "platform/ui/system_box.h"
#include "platform/ui/ui_test_support.h"
#include "records/record_files.h"
#include "records/user_session_lock.h"
#include "support/program_folder_scope.h"
#include "support/temp_folder.h"
#include "tools/msgc/msgc_writer.h"
#include "tools/users/users_builder.h"

namespace orv_test {

// The four messages of one question of a step catalogue.
struct RunQuestion {
    std::string text, answers, explanations, context;
};

// What a session made (the history file, this workstation's user, the record files, the
// catalogue and the product), freed in the program's order.
inline void FreeProgramObjects() {
    HistoryFile.Close();
    UserSession.Release();
    FreeRecordFiles();
    delete CommonMessages;
    CommonMessages = nullptr;
    delete AppProduct;
    AppProduct = nullptr;
}

class TrainingProductTest : public testing::Test {
protected:
    // Enters the folder with Language= GB and the product of that code, its directory PROD.
    void EnterProgramFolder(const std::string& productCode) {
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
            ProgramFolderScope::Sounds::Swallowed);
        ASSERT_TRUE(programFolder->Entered());
        AppConfig.Set(CfgLanguage, "GB");
        AppConfig.Set(CfgRootDir, root.c_str());
        temp.Write("PRODUCT.DAT",
                   "[Trainer][info][" + temp.Win("PROD") + "][" + productCode + "][2100:0200][6][x][GB]\n");
        AppProduct = new Product;
        ASSERT_EQ(AppProduct->Load(), 1);
        WriteCatalogue("MSG/GB/MSGBOX.MSG",
                       {"Yes", "No", "OK", "Cancel", "Ignore", "Retry", "Abort", "", "", "", "", ""});
    }

    void LeaveProgramFolder() {
        FreeProgramObjects();
        programFolder.reset();
    }

    void WriteCatalogue(const std::string& relative, std::vector<std::string> texts) {
        msgc::CatalogueSpec spec;
        spec.texts = std::move(texts);
        temp.Write(relative, msgc::BuildCatalogue(spec));
    }
    // The COMMON catalogue of these texts, loaded as the program's.
    void LoadCommon(std::vector<std::string> texts) {
        WriteCatalogue("MSG/GB/COMMON.MSG", std::move(texts));
        CommonMessages = new TMessages(temp.Win("MSG/GB/COMMON.MSG"), NumericKey);
    }
    // The catalogue of step 1 for Directory= PMP.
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
    // "G id name" and "U group id name [plain password]" lines into GROUP and USERS of the
    // two folders.
    void BuildUsers(const std::string& list, const std::string& groupFolder, const std::string& userFolder) {
        temp.MakeDirs(groupFolder);
        temp.MakeDirs(userFolder);
        const users::BuildResult built =
            users::BuildUserFiles(list, temp.Win(groupFolder + "/GROUP"), temp.Win(userFolder + "/USERS"));
        ASSERT_TRUE(built.ok) << built.error;
    }

    TempFolder temp;
    std::string root;
    std::optional<ProgramFolderScope> programFolder;
    int systemBoxes = 0;
    std::vector<std::string> systemTexts;
};

}  // namespace orv_test
