// A program folder for the main window: the program and its working folder in a temporary
// folder, data files made by the data makers, system boxes and the program's own boxes
// recorded and answered, a virtual screen, and the program-wide objects made afresh.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/orv_win.h"
#include "app/program_arguments.h"
#include "app/program_objects.h"
#include "engine/vte.h"
#include "foundation/config.h"
#include "foundation/messages.h"
#include "foundation/msg_box.h"
#include "foundation/name_table.h"
#include "foundation/numeric_key.h"
#include "foundation/options.h"
#include "foundation/product.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/paths.h"
#include "platform/ui/display.h"
#include "platform/ui/label.h"
#include "platform/ui/system_box.h"
#include "platform/ui/ui_test_support.h"
#include "records/record_files.h"
#include "support/program_folder_scope.h"
#include "support/temp_folder.h"
#include "tools/msgc/msgc_writer.h"

// One box of the program's own making, as the trainee saw it.
struct SeenBox {
    std::string caption;
    std::string text;
};

// A test fills ini, writes the files it needs and then calls StartWindow, or MakeWindow when it
// wants to drive the start-up steps itself. Boxes that appear meanwhile are answered by the hooks
// and collected in systemBoxes and winBoxes. SetUp and TearDown may also be called in a loop
// inside one test, which is why SetUp resets the members as well as the program-wide state.
class OrvWinTest : public testing::Test {
protected:
    void SetUp() override {
        ui::test::EnsureTestApplication();
        systemBoxes.clear();
        winBoxes.clear();
        boxAnswer = ui::mrOk;
        win = nullptr;
        // The temporary folder lives as long as the test object, so a second SetUp in the same
        // test would otherwise find the files of the case before.
        for (const auto& entry : std::filesystem::directory_iterator(folder.Host()))
            std::filesystem::remove_all(entry.path());
        programFolder.emplace(folder.Host(), [this](const ui::SystemBoxCall& box) {
            systemBoxes.push_back(box);
            return ui::IDOK;
        });
        ASSERT_TRUE(programFolder->Entered());
        rt::ResetAllowedRoots();
        // Setting a modal result stands in for the trainee's click. The hook reads boxAnswer when
        // a box appears, so a test can change the answer at any time before that. The text is
        // recorded for TWinBox forms only; other forms leave it empty.
        ui::SetModalHook([this](ui::TForm& form) {
            SeenBox seen{form.Caption(), ""};
            if (auto* box = dynamic_cast<TWinBox*>(&form)) seen.text = box->Label->Caption();
            winBoxes.push_back(seen);
            form.SetModalResult(boxAnswer);
        });
        ui::VirtualDisplay display;
        // Larger than the 1008 by 749 the window asks for by default, so no change of screen mode
        // comes up unless a test sets a smaller display.
        display.Current = {1280, 1024, 32};
        ui::SetVirtualDisplay(display);
        ui::ClearExitWindowsRequests();
        ResetOptionScans();
        OptionFlags = 0;
        SetProgramArguments(std::vector<std::string>{"orvane"});
        MakeProgramObjects();
        ui::Application->SetTag(0);
        ini = {{CfgLanguage, "GB"}, {CfgIpServ, "127.0.0.1"}, {CfgFlag, "-w"}};
    }

    void TearDown() override {
        // The window goes first, while the program-wide objects are still there. The pointers are
        // cleared after the deletes, so nothing stale is left for the next SetUp.
        if (win != nullptr) win->Free();
        delete CommonMessages;
        CommonMessages = nullptr;
        delete AppProduct;
        AppProduct = nullptr;
        FreeRecordFiles();
        ui::Application->SetTag(0);
        ui::ClearVirtualDisplay();
        // The hook captures this fixture and must not outlive it.
        ui::SetModalHook(nullptr);
        ResetOptionScans();
        rt::ResetAllowedRoots();
        programFolder.reset();
    }

    // Texts numbered from 0: "#<n>" unless given; the start and end sounds stay silent.
    static std::vector<std::string> Texts(size_t count, std::vector<std::pair<size_t, std::string>> given) {
        std::vector<std::string> texts;
        for (size_t n = 0; n < count; ++n) texts.push_back("#" + std::to_string(n));
        // The count must be above 6 for this line, and above every given number. The given texts
        // are applied afterwards, so they can still replace 5 and 6.
        texts[5] = texts[6] = "";
        for (auto& [n, text] : given) texts[n] = std::move(text);
        return texts;
    }

    void WriteCatalogue(const std::string& relative, std::vector<std::string> texts, uint32_t stamp = 0,
                        int32_t headerKey = NumericKey) {
        msgc::CatalogueSpec spec;
        spec.texts = std::move(texts);
        spec.stamp = stamp;
        spec.headerKey = headerKey;
        // The same key goes into the header and the catalogue, so a test that passes another
        // headerKey gets a consistent file under that key.
        spec.key = headerKey;
        folder.Write(relative, msgc::BuildCatalogue(spec));
    }

    void WriteCommon(const std::string& language = "GB", std::vector<std::pair<size_t, std::string>> given = {}) {
        // Inserted in front, so a caller's own text 0 is applied later and wins. For "FR" the
        // default is "English (FR)", which the language menu shows as the entry's caption.
        given.insert(given.begin(), {0, "English (" + language + ")"});
        WriteCatalogue("MSG/" + language + "/COMMON.MSG", Texts(120, std::move(given)));
    }

    void WriteIni() {
        std::string text;
        // Every slot gets a line, in slot order, and one missing from ini gets its name with no
        // value. No separator is added here, so it has to be part of the NameTable entry.
        for (int slot = 0; slot < ConfigSlotCount; ++slot) {
            auto found = ini.find(slot);
            text += std::string(NameTable[slot]) + (found != ini.end() ? found->second : "") + "\n";
        }
        folder.Write("orvane.INI", text);
    }

    void WriteProduct(const std::string& code = "TRN.01", const std::string& version = "2100:0200",
                      const std::string& language = "GB") {
        folder.Write("PRODUCT.DAT", "[Trainer][info][" + folder.Win("TRN") + "][" + code + "][" + version +
                                        "][six][extra][" + language + "]\n");
    }

    // Everything a start-up needs, for Language= GB.
    void WriteProgramFolder() {
        WriteIni();
        WriteProduct();
        WriteCommon();
    }

    TOrvWin* MakeWindow() {
        // The window is kept in win so that TearDown frees it. A second call without a TearDown
        // between would lose the first window.
        win = new TOrvWin(nullptr);
        return win;
    }

    bool StartWindow() { return MakeWindow()->StartUp(); }

    orv_test::TempFolder folder;
    std::optional<orv_test::ProgramFolderScope> programFolder;
    // Keyed by configuration slot. Changes reach the program only through WriteIni, so they have
    // to be made before it.
    std::map<int, std::string> ini;
    std::vector<ui::SystemBoxCall> systemBoxes;
    std::vector<SeenBox> winBoxes;
    ui::TModalResult boxAnswer = ui::mrOk;
    TOrvWin* win = nullptr;
};
