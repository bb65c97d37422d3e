// The real program on a fresh copy of a built product: the copy becomes the program folder,
// the program's forms are made as its entry makes them, and the trainee is chosen in the user
// list. Modal boxes are answered (the password and the typed name from the members below) and
// recorded; system boxes are recorded; sounds are swallowed; only the clock runs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/orv_win.h"
#include "app/program_arguments.h"
#include "app/program_objects.h"
#include "engine/sprite.h"
#include "forms/confirm.h"
#include "forms/list_user.h"
#include "forms/pass.h"
#include "foundation/msg_box.h"
#include "foundation/options.h"
#include "isam/isam.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/paths.h"
#include "platform/ui/application.h"
#include "platform/ui/display.h"
#include "platform/ui/label.h"
#include "platform/ui/list_view.h"
#include "platform/ui/system_box.h"
#include "platform/ui/ui_test_support.h"
#include "records/io_isam.h"
#include "records/record_access.h"
#include "records/training_records.h"
#include "support/product_copy.h"
#include "support/program_folder_scope.h"
#include "support/temp_folder.h"

namespace orv_test {

class ProductRunTest : public testing::Test {
protected:
    void SetUp() override { ui::test::EnsureTestApplication(); }

    // Starts the program on a fresh copy of the product built in that folder, with that Flag=
    // in the copy's INI file.
    void StartProgram(const std::filesystem::path& product, const std::string& flags) {
        CopyBuiltProduct(product, temp.Host());
        std::ifstream in(product / "orvane.INI", std::ios::binary);
        std::string ini{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const size_t flag = ini.find("Flag=");
        ASSERT_NE(flag, std::string::npos);
        ini.replace(flag, ini.find('\n', flag) - flag, "Flag=" + flags);
        temp.Write("orvane.INI", ini);

        programFolder.emplace(
            temp.Host(),
            [this](const ui::SystemBoxCall& box) {
                systemBoxes.push_back(box.text);
                return ui::IDOK;
            },
            ProgramFolderScope::Sounds::Swallowed);
        ASSERT_TRUE(programFolder->Entered());
        rt::ResetAllowedRoots();
        ui::SetModalHook([this](ui::TForm& form) {
            std::string text = form.Caption();
            if (auto* box = dynamic_cast<TWinBox*>(&form)) text = box->Label->Caption();
            boxes.push_back(text);
            if (auto* prompt = dynamic_cast<TPasswd*>(&form)) {
                prompt->Edit->SetText(password);
                prompt->BitBtn1->Click();
                return;
            }
            if (auto* identity = dynamic_cast<TEditView*>(&form)) {
                identity->Edit->SetText(typedName);
                identity->BitBtn1->Click();
                return;
            }
            form.SetModalResult(text.rfind("Are you ", 0) == 0 ? ui::mrYes : ui::mrOk);
        });
        ui::VirtualDisplay display;
        display.Current = {1280, 1024, 32};
        ui::SetVirtualDisplay(display);
        rt::SRand(11);
        ResetOptionScans();
        OptionFlags = 0;
        SetProgramArguments(std::vector<std::string>{"orvane"});
        MakeProgramObjects();
        ui::Application->SetTag(0);
        CreateProgramForms();
    }

    void TearDown() override {
        if (!programFolder) return;
        ui::SetModalHook(nullptr);
        ui::Application->DestroyForms();
        // The scene's owner went with the main window.
        SceneParent = nullptr;
        SceneImage = nullptr;
        ui::Application->SetTag(0);
        ui::ClearVirtualDisplay();
        ResetOptionScans();
        rt::ResetAllowedRoots();
        programFolder.reset();
    }

    // Clicks the user of that name in the user list, as the trainee would.
    void Choose(const std::string& name) {
        for (int i = 0; i < UsrList->ListView->Items()->Count(); ++i) {
            ui::TListItem* item = UsrList->ListView->Items()->Item(i);
            if (item->SubItems()->Strings(2) != name) continue;
            item->SetSelected(true);
            UsrList->ListView->Click();
            return;
        }
        FAIL() << name << " is not listed";
    }

    // Lets the scene play until the trainee can act: Next or the first answer enabled, or
    // (a scene question) ten seconds.
    void PlayScene() {
        for (int i = 0; i < 20 * 10 && !OrvWin->BitBtn1->Enabled() && !OrvWin->Button1->Enabled(); ++i)
            ui::test::AdvanceClock(50);
    }

    // The progress record of that user in the user file of that data folder of the copy.
    UserRecord Stored(const std::string& dataFolder, int32_t group, int32_t user) const {
        ioIsam users;
        UserRecord record = BlankUserRecord();
        record.GroupId = group;
        record.UserId = user;
        EXPECT_GE(users.Open(temp.Host(dataFolder + "/USERS"), ISM_INPUT, static_cast<int>(UserRecordSize)), 0);
        EXPECT_TRUE(ReadUserRecord(users, record));
        users.Close();
        return record;
    }

    TempFolder temp;
    std::optional<ProgramFolderScope> programFolder;
    std::vector<std::string> systemBoxes;
    std::vector<std::string> boxes;
    std::string password;
    std::string typedName;
};

}  // namespace orv_test
