/*
 * Tests the user's options dialog and the display texts it takes apart. The fixture lays out
 * language catalogues, a product with its gas list and a data folder; a test writes the INI files
 * it needs, creates the form and shows it with a hook that plays the user. A showing reads the gas
 * list and the INI files and selects the matching entries, and OK puts the choices into AppConfig
 * and the user's INI file. The tests then compare AppConfig, the file and the message boxes.
 */
#include "forms/user_opt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "forms_fixture.h"
#include "foundation/ini_file.h"
#include "foundation/product.h"
#include "records/record_files.h"
#include "support/kill_at_each_operation.h"

namespace {

// The name is what stands before the first " (", so "English(GB)" has none, though its code is
// found. The code runs from the first "(" to the next ")" and is cut at 20 characters; with no
// closing bracket after the opening one it is empty.
TEST(UserOptionTexts, NameAndCodeOfDisplayTexts) {
    struct Case {
        const char* text;
        const char* name;
        const char* code;
    };
    const Case cases[] = {
        {"English (GB)", "English", "GB"},
        {"English(GB)", "", "GB"},
        {"English", "", ""},
        {"Metric (SI) (old)", "Metric", "SI"},
        {"Long (123456789012345678901234)", "Long", "12345678901234567890"},
        {"Closed) before (open", "Closed) before", ""},
        {"Open (only", "Open", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TUserOption::NameBeforeParentheses(c.text), c.name) << c.text;
        EXPECT_EQ(TUserOption::CodeInParentheses(c.text), c.code) << c.text;
    }
}

class UserOptionTest : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        WriteCatalogue("MSG/GB/COMMON.MSG", CommonTexts("English (GB)"));
        WriteCatalogue("MSG/FR/COMMON.MSG", CommonTexts("Francais (FR)"));
        // A folder without COMMON.MSG and a plain file: neither may turn up among the languages.
        WriteCatalogue("MSG/DE/OTHER.MSG", CommonTexts("Deutsch (DE)"));
        folder.Write("MSG/README.TXT", "not a language\n");
        LoadCommon();
        // The third field names the PRD folder, where the dialog looks for FLUID.DAT.
        folder.Write("PRODUCT.DAT", "[Demo][info][" + folder.Win("PRD") + "][DEMO.01][2100:0200][six][extra][GB]\n");
        ASSERT_EQ(product.Load(), 1);
        AppProduct = &product;
        folder.Write("PRD/FLUID.DAT", "; gases of the demo\n\nN2\r\nO2\n");
        MakeRecordFiles();
        GroupFile->Dir = folder.Win("DATA");
        folder.MakeDirs("DATA");
    }

    // AppProduct points at a member of this fixture, so it must be cleared before the fixture
    // goes. The form is null if a test stops before Create.
    void TearDown() override {
        if (form != nullptr) form->Free();
        FreeRecordFiles();
        AppProduct = nullptr;
        FormsTest::TearDown();
    }

    static std::vector<std::string> CommonTexts(const std::string& language) {
        return Texts(52, {{0, language},
                          {18, "&Language"},
                          {19, "&Config"},
                          {36, "Ok"},
                          {37, "Cancel"},
                          {47, "Gas"},
                          {48, "Units"},
                          {49, "Metric (SI)"},
                          {50, "Imperial (US)"},
                          {51, "Symbols"}});
    }

    // The numbers end up in file names: group 3 has INI.003, and user 7 of that group has
    // INI007.003.
    TUserOption& Create() {
        form = ui::NewForm<TUserOption>(ui::Application);
        form->GroupNo = 3;
        form->UserNo = 7;
        return *form;
    }

    // Shows the dialog modally; the hook acts on it.
    int Show(std::function<void(TUserOption&)> act) {
        // The hook lasts for this one showing. The cast is to a reference, so another kind of form
        // would throw instead of being acted on.
        ui::test::ModalHookScope hook([&](ui::TForm& shown) { act(dynamic_cast<TUserOption&>(shown)); });
        return form->ShowModal();
    }

    std::vector<std::string> Items(ui::TComboBox* box) { return box->Items()->Items(); }

    Product product;
    TUserOption* form = nullptr;
};

TEST_F(UserOptionTest, LanguagesAreTheCurrentOneUnlessDebugging) {
    Create();
    EXPECT_EQ(Items(form->ComboBox1), std::vector<std::string>({"English"}));
    EXPECT_EQ(form->LangCodes.Items(), std::vector<std::string>({"GB"}));
    EXPECT_EQ(Items(form->ComboBox3), std::vector<std::string>({"Metric", "Imperial"}));
    EXPECT_EQ(form->UnitCodes.Items(), std::vector<std::string>({"SI", "US"}));
    EXPECT_FALSE(form->Label4->Enabled());
    EXPECT_FALSE(form->ComboBox4->Enabled());
    // Create overwrites the pointer and TearDown frees only the last form.
    form->Free();

    OptionFlags = OPT_DEBUG;
    Create();
    std::vector<std::string> codes = form->LangCodes.Items();
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, std::vector<std::string>({"FR", "GB"}));
    ASSERT_EQ(form->ComboBox1->Items()->Count(), 2);
    // Names and codes are parallel lists, so entry i of one must belong to entry i of the other in
    // whatever order the folders were found.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(form->ComboBox1->Items()->Strings(i), form->LangCodes[i] == "GB" ? "English" : "Francais");
}

// No user INI exists yet, so the values come from the group's. Only the units are changed, from US
// to SI; Level=4 has to survive, and o2 comes back as O2, spelled as in the gas list.
TEST_F(UserOptionTest, GroupIniIsPreselectedAndOkWritesTheUserIni) {
    folder.Write("DATA/INI.003", "Language=GB\nGaz=o2\nUnit=US\nLevel=4\n");
    Create();
    const int result = Show([](TUserOption& shown) {
        EXPECT_EQ(shown.Caption(), "Config");
        EXPECT_EQ(shown.Label1->Caption(), "Language");
        EXPECT_EQ(shown.Label2->Caption(), "Gas");
        EXPECT_EQ(shown.Label3->Caption(), "Units");
        EXPECT_EQ(shown.Label4->Caption(), "Symbols");
        EXPECT_EQ(shown.BitBtn1->Caption(), "Ok");
        EXPECT_EQ(shown.BitBtn2->Caption(), "Cancel");
        EXPECT_EQ(shown.ActiveControl(), shown.BitBtn2);
        EXPECT_EQ(shown.ComboBox2->Items()->Items(), std::vector<std::string>({"N2", "O2"}));
        EXPECT_EQ(shown.ComboBox1->ItemIndex(), 0);
        EXPECT_EQ(shown.ComboBox2->ItemIndex(), 1);  // Gaz=o2 finds "O2"
        EXPECT_EQ(shown.ComboBox3->ItemIndex(), 1);
        EXPECT_EQ(shown.ComboBox4->ItemIndex(), -1);
        shown.ComboBox3->SetItemIndex(0);
        shown.BitBtn1->Click();
    });
    EXPECT_EQ(result, ui::mrOk);
    EXPECT_TRUE(boxes.empty());
    EXPECT_STREQ(AppConfig.Get(CfgGaz), "O2");
    EXPECT_STREQ(AppConfig.Get(CfgUnit), "SI");
    EXPECT_STREQ(AppConfig.Get(CfgLevel), "4");
    const std::string written = folder.Read("DATA/INI007.003");
    // The whole configuration is written, one line for each slot, not just what the dialog offers.
    EXPECT_EQ(written, IniFileText(AppConfig));
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), ConfigSlotCount);
    EXPECT_NE(written.find("Unit=SI\n"), std::string::npos);
}

// A byte order mark kept on the first line would make it a gas other than N2, and in the INI file
// it would hide the key Gaz.
TEST_F(UserOptionTest, GasListSavedWithAByteOrderMarkAndCrLfPreselectsItsFirstGas) {
    folder.Write("PRD/FLUID.DAT", "\xEF\xBB\xBFN2\r\n; comment\r\nO2\r\n");
    folder.Write("DATA/INI.003", "\xEF\xBB\xBFGaz=N2\r\n");
    Create();
    Show([](TUserOption& shown) {
        EXPECT_EQ(shown.ComboBox2->Items()->Items(), std::vector<std::string>({"N2", "O2"}));
        EXPECT_EQ(shown.ComboBox2->ItemIndex(), 0);
        shown.BitBtn2->Click();
    });
    EXPECT_STREQ(AppConfig.Get(CfgGaz), "N2");
}

TEST_F(UserOptionTest, CancelKeepsTheValuesReadAtTheShowing) {
    folder.Write("DATA/INI.003", "Unit=US\n");
    folder.Write("DATA/INI007.003", "Unit=SI\nGaz=N2\n");
    // Must not survive, as the showing reads the files again. The user's file wins over the
    // group's, so SI is selected and not US.
    AppConfig.Set(CfgUnit, "changed in the run");
    Create();
    EXPECT_EQ(Show([](TUserOption& shown) {
                  EXPECT_EQ(shown.ComboBox3->ItemIndex(), 0);
                  shown.ComboBox3->SetItemIndex(1);
              }),
              ui::mrCancel);
    EXPECT_STREQ(AppConfig.Get(CfgUnit), "SI");
    EXPECT_EQ(folder.Read("DATA/INI007.003"), "Unit=SI\nGaz=N2\n");
}

TEST_F(UserOptionTest, FromCdRomOkChangesTheRunOnly) {
    folder.Write("DATA/INI.003", "Unit=US\n");
    rt::SetDriveTypeOverride(rt::DRIVE_CDROM);
    Create();
    EXPECT_EQ(Show([](TUserOption& shown) {
                  shown.ComboBox3->SetItemIndex(0);
                  shown.BitBtn1->Click();
              }),
              ui::mrOk);
    // The override is global and would otherwise reach later tests.
    rt::ClearDriveTypeOverride();
    EXPECT_STREQ(AppConfig.Get(CfgUnit), "SI");
    EXPECT_FALSE(std::filesystem::exists(folder.Host("DATA/INI007.003")));
}

TEST_F(UserOptionTest, MissingFilesAreReportedAndChangeNothing) {
    Create();
    Show([](TUserOption&) {});
    ASSERT_EQ(boxes.size(), 1u);  // no INI file at all: the program's is named
    EXPECT_EQ(boxes[0].text, ProgramIniPath());
    EXPECT_STREQ(AppConfig.Get(CfgLanguage), "GB");
    EXPECT_EQ(Items(form->ComboBox2), std::vector<std::string>({"N2", "O2"}));

    boxes.clear();
    // The second showing reads the INI file anew but finds no gas list. It reports that and keeps
    // the entries of the first showing, so N2 is still at index 0.
    std::filesystem::remove(folder.Host("PRD/FLUID.DAT"));
    folder.Write("DATA/INI.003", "Gaz=N2\n");
    Show([](TUserOption& shown) { EXPECT_EQ(shown.ComboBox2->ItemIndex(), 0); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, folder.Win("PRD") + "\\FLUID.DAT");
    EXPECT_EQ(Items(form->ComboBox2), std::vector<std::string>({"N2", "O2"}));
}

TEST_F(UserOptionTest, Utf16FilesAreReportedAndGiveNothing) {
    // The length is given because the text holds zero bytes; without it the string would end after
    // three bytes.
    const std::string utf16("\xFF\xFEO\0\n\0", 6);
    folder.Write("PRD/FLUID.DAT", utf16);
    folder.Write("DATA/INI.003", utf16);
    Create();
    Show([](TUserOption& shown) { EXPECT_EQ(shown.ComboBox2->Items()->Count(), 0); });
    const std::string why = ":1: UTF-16 text, which the program cannot read: save the file as ANSI (Windows-1252)";
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, folder.Win("PRD") + "\\FLUID.DAT" + why);
    EXPECT_EQ(boxes[1].text, folder.Win("DATA") + "\\INI.003" + why);
}

TEST_F(UserOptionTest, UnwritableUserIniIsReportedAndTheRunKeepsTheChoice) {
    folder.Write("DATA/INI.003", "Unit=US\n");
    folder.MakeDirs("DATA/INI007.003");  // a folder where the file should be
    Create();
    EXPECT_EQ(Show([](TUserOption& shown) {
                  shown.ComboBox3->SetItemIndex(0);
                  shown.BitBtn1->Click();
              }),
              ui::mrOk);
    // A failed write does not undo OK: the result stays mrOk and SI holds for this run.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, folder.Win("DATA") + "\\INI007.003");
    EXPECT_STREQ(AppConfig.Get(CfgUnit), "SI");
}

TEST_F(UserOptionTest, WithoutDataFolderNothingIsWrittenOutsideIt) {
    // With no folder, the user's file would become a path at the root of the drive. The box names
    // that path, while the values still come from the program's own INI file.
    GroupFile->Dir.clear();
    folder.Write("orvane.INI", "Unit=US\n");
    Create();
    EXPECT_EQ(Show([](TUserOption& shown) { shown.BitBtn1->Click(); }), ui::mrOk);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "\\INI007.003");
    EXPECT_STREQ(AppConfig.Get(CfgUnit), "US");
}

TEST_F(UserOptionTest, ADataFolderLeadingOutsideIsNotWrittenTo) {
    const std::filesystem::path outside = std::filesystem::path(folder.Host()).parent_path() / "outside-ini";
    std::filesystem::create_directories(outside);
    // Climbs from PRD to the parent of the test folder and so ends in the folder made above.
    GroupFile->Dir = folder.Win("PRD\\..\\..\\outside-ini");
    Create();
    EXPECT_EQ(Show([](TUserOption& shown) { shown.BitBtn1->Click(); }), ui::mrOk);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find("INI007.003"), std::string::npos) << boxes.back().text;
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    std::filesystem::remove_all(outside);
}

TEST_F(UserOptionTest, WithoutCommonCatalogueTheDialogStillWorks) {
    std::filesystem::remove_all(folder.Host("MSG"));
    LoadCommon();
    folder.Write("DATA/INI.003", "Gaz=n2\n");
    Create();
    EXPECT_EQ(form->ComboBox1->Items()->Count(), 0);
    // Both unit entries stay, with empty texts and codes, while no language is listed. OK must
    // then leave the language as it was.
    EXPECT_EQ(form->UnitCodes.Items(), std::vector<std::string>({"", ""}));
    EXPECT_EQ(Show([](TUserOption& shown) {
                  EXPECT_EQ(shown.Caption(), "");
                  EXPECT_EQ(shown.ComboBox2->ItemIndex(), 0);
                  shown.BitBtn1->Click();
              }),
              ui::mrOk);
    EXPECT_STREQ(AppConfig.Get(CfgGaz), "N2");
    EXPECT_STREQ(AppConfig.Get(CfgLanguage), "GB");
}

}  // namespace

// Repeats OK with a stop at operation n and checks each time that the user's INI file holds the
// old text or the new one, not a part of either.
TEST_F(UserOptionTest, OkKilledAtAnyOperationLeavesTheOldOrTheNewUserIniWhole) {
    const std::string before = "Unit=US\nGaz=N2\n";
    folder.Write("DATA/INI007.003", before);
    Create();
    // Closing without a click leaves the form's selection at SI, which the direct calls of
    // BitBtn1Click below save.
    Show([](TUserOption& shown) { shown.ComboBox3->SetItemIndex(0); });

    std::string completedText;
    const int runs = orv_test::KillAtEachOperation([&] { form->BitBtn1Click(form->BitBtn1); },
                                                   [&](int n, bool completed) {
                                                       SCOPED_TRACE(n);
                                                       const std::string now = folder.Read("DATA/INI007.003");
                                                       // A cut file would lack line ends: the new text has
                                                       // one for each slot, the old one just two.
                                                       const bool whole =
                                                           now.find("Unit=SI\n") != std::string::npos &&
                                                           std::count(now.begin(), now.end(), '\n') == ConfigSlotCount;
                                                       EXPECT_TRUE(now == before || whole) << now;
                                                       if (n == 1) EXPECT_EQ(now, before);
                                                       if (completed) completedText = now;
                                                   });
    EXPECT_GE(runs, 3);
    EXPECT_FALSE(folder.Exists("DATA/INI007.003.new"));
    // An undisturbed click leaves the choice in AppConfig, whose text the completed run must have
    // written.
    form->BitBtn1Click(form->BitBtn1);
    EXPECT_EQ(completedText, IniFileText(AppConfig));
    EXPECT_TRUE(boxes.empty());
}
