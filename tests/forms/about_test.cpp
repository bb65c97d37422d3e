/*
 * Tests the about box: first the static helpers that split an opener command and name the build
 * month, then the form as it is shown. Create makes the form with a fixed build date,
 * WriteCatalogue supplies its texts, and Show runs a check inside ShowModal and returns the modal
 * result. The form reads its catalogue at each showing, so a test can change the file or the
 * language and show the same form again. The last tests cover a bad or absent catalogue and the
 * ways the box closes.
 */
#include "forms/about.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "forms_fixture.h"
#include "platform/ui/registry.h"

namespace {

TEST(AboutTexts, OpenCommandsAndMailArguments) {
    struct Case {
        const char* command;
        const char* program;
        const char* argument;
    };
    // The program runs from the opening quote to the last quote of the command, so a quoted %1
    // ends up inside it. An unquoted command is taken whole, and an unterminated quote gives an
    // empty program. The argument is the mailto text, preceded by whatever stands between the last
    // space and %1, as /mailurl: does in the first case; text after %1 is dropped.
    const Case cases[] = {
        {"\"C:\\Mail\\mail.exe\" /mailurl:%1", "C:\\Mail\\mail.exe",
         "/mailurl:mailto:a@b.example?Subject=Title [Label]"},
        {"\"/usr/bin/opener\" %1", "/usr/bin/opener", "mailto:a@b.example?Subject=Title [Label]"},
        {"\"/usr/bin/opener\" -x \"%1\"", "/usr/bin/opener\" -x \"%1", "\"mailto:a@b.example?Subject=Title [Label]"},
        {"/usr/bin/opener %1", "/usr/bin/opener %1", "mailto:a@b.example?Subject=Title [Label]"},
        {"opener", "opener", "mailto:a@b.example?Subject=Title [Label]"},
        {"\"unterminated %1", "", "mailto:a@b.example?Subject=Title [Label]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TApropos::CommandProgram(c.command), c.program) << c.command;
        EXPECT_EQ(TApropos::MailArgument(c.command, "a@b.example", "Title", "Label"), c.argument) << c.command;
    }
}

TEST(AboutTexts, MonthNameOfTheBuildDate) {
    const std::string months = "January\nFebruary\nMarch\nApril\nMay\nJune\nJuly\nAugust\nSeptember\nOctober\n"
                               "November\nDecember";
    EXPECT_EQ(TApropos::MonthName("Jan  1 2026", months), "January");
    EXPECT_EQ(TApropos::MonthName("Dec 18 2026", months), "December");
    EXPECT_EQ(TApropos::MonthName("Dec 18 2026", "January\nFebruary"), "");
    EXPECT_EQ(TApropos::MonthName("Xyz 18 2026", months), "");
    EXPECT_EQ(TApropos::MonthName("", months), "");
}

class AboutTest : public FormsTest {
protected:
    // The form is freed before the base fixture is torn down, and it may still be null if a test
    // stopped before Create. The desktop opener is global, so it is put back for later tests.
    void TearDown() override {
        if (form != nullptr) form->Free();
        ui::ResetDesktopOpener();
        FormsTest::TearDown();
    }

    // Fifteen messages with number 1 left unset. Message 10 is the parameter because it picks the
    // layout: a lone "?" gives the compact one. In message 14 only December is written out, so a
    // caption with the full word shows that the month came from this list.
    static std::vector<std::string> AboutTexts(const std::string& message10) {
        return Texts(15, {{0, "Version %1"},
                          {2, "About Orvane"},
                          {3, "A trainer"},
                          {4, "Mail:"},
                          {5, "Web:"},
                          {6, "Built %1 %2 %3 at %4"},
                          {7, "Support:"},
                          {8, "support@orvane.example"},
                          {9, "Phone:"},
                          {10, message10},
                          {11, "Close"},
                          {12, "System"},
                          {13, "More"},
                          {14, "Jan\nFeb\nMar\nApr\nMay\nJun\nJul\nAug\nSep\nOct\nNov\nDecember"}});
    }

    void Create() {
        form = ui::NewForm<TApropos>(ui::Application);
        // The day is padded with a blank, as __DATE__ does for days below 10; the caption has to
        // show it as 05.
        form->BuildDate = "Dec  5 2026";
        form->BuildTime = "10:20:30";
    }

    // The hook stands in for the modal loop, so act runs while the form counts as shown. If act
    // returns without closing the form, ShowModal answers mrCancel; tests that expect mrCancel
    // therefore also check ModalResult inside act where the difference matters. The cast to a
    // reference throws if another form is shown.
    int Show(std::function<void(TApropos&)> act) {
        ui::test::ModalHookScope hook([&](ui::TForm& shown) { act(dynamic_cast<TApropos&>(shown)); });
        return form->ShowModal();
    }

    TApropos* form = nullptr;
};

TEST_F(AboutTest, ShowsTheCatalogueTextsInEitherLayout) {
    Create();
    EXPECT_FALSE(form->Button1->Visible());  // no system-information tool here
    struct Case {
        const char* message10;
        bool compact;
    };
    // Both rounds use the same form, with the catalogue rewritten in between, so the second also
    // shows that the full layout can turn into the compact one.
    for (const Case c : {Case{"0123 456", false}, Case{"?", true}}) {
        WriteCatalogue("MSG/GB/ABOUT.MSG", AboutTexts(c.message10));
        const int result = Show([&](TApropos& shown) {
            EXPECT_EQ(shown.Label1->Caption(), "Orvane Trainer");
            // Message 6 takes the day, month name, year and time in that order, while the version
            // text takes the year alone.
            EXPECT_EQ(shown.Label2->Caption(), "Built 05 December 2026 at 10:20:30");
            EXPECT_EQ(shown.Label3->Caption(), "Version 2026");
            EXPECT_EQ(shown.Label4->Caption(), "A trainer");
            EXPECT_EQ(shown.Label5->Caption(), "Support:");
            EXPECT_EQ(shown.Label6->Caption(), "About Orvane");
            EXPECT_EQ(shown.Label7->Caption(), "Mail:");
            EXPECT_EQ(shown.Label9->Caption(), "Web:");
            EXPECT_EQ(shown.Label12->Caption(), "Phone:");
            EXPECT_EQ(shown.Button1->Caption(), "System");
            EXPECT_EQ(shown.Button2->Caption(), "More");
            EXPECT_EQ(shown.BitBtn1->Caption(), "Close");
            EXPECT_EQ(shown.ActiveControl(), shown.BitBtn1);
            EXPECT_EQ(shown.Label12->Visible(), !c.compact);
            EXPECT_EQ(shown.Label13->Visible(), !c.compact);
            // In the compact layout the panel and Label5 lose 10 pixels and the button moves up by
            // 10, but the form loses only 9, from 340 to 331.
            EXPECT_EQ(shown.Height(), c.compact ? 331 : 340);
            EXPECT_EQ(shown.Panel1->Height(), c.compact ? 257 : 267);
            EXPECT_EQ(shown.Label5->Height(), c.compact ? 17 : 27);
            EXPECT_EQ(shown.BitBtn1->Top(), c.compact ? 272 : 282);
            // The labels size themselves to their texts, so none is cut.
            for (ui::TLabel* label : {shown.Label2, shown.Label3, shown.Label7, shown.Label9, shown.Label12}) {
                EXPECT_EQ(label->Width(), label->Canvas()->TextWidth(label->Caption())) << label->Caption();
            }
            shown.BitBtn1->Click();
        });
        EXPECT_EQ(result, ui::mrOk) << c.message10;
    }
}

TEST_F(AboutTest, ATextFailingItsCheckSumClosesTheBoxAtOnce) {
    // The catalogue is built with a modulus one above NumericKey, so its check fails. The box is
    // already cancelled when the hook sees it, and even Label1 stays empty, whereas an absent
    // catalogue still gets that title.
    WriteCatalogue("MSG/GB/ABOUT.MSG", AboutTexts("x"), std::nullopt, NumericKey + 1);
    Create();
    bool seen = false;
    EXPECT_EQ(Show([&](TApropos& shown) {
                  seen = true;
                  EXPECT_EQ(shown.ModalResult(), ui::mrCancel);
                  EXPECT_EQ(shown.Label3->Caption(), "");
                  EXPECT_EQ(shown.Label1->Caption(), "");
              }),
              ui::mrCancel);
    // Without this flag a form that never reached the hook could pass with mrCancel and none of
    // the inner checks run.
    EXPECT_TRUE(seen);
}

TEST_F(AboutTest, MissingCatalogueShowsEmptyTexts) {
    // A readable catalogue beside the program folder, reached by a language that climbs out.
    orv_test::TempFolder outside;
    msgc::CatalogueSpec spec;
    spec.texts = AboutTexts("x");
    spec.modulus = NumericKey;
    outside.Write("ABOUT.MSG", msgc::BuildCatalogue(spec));
    // The language is a folder name below MSG, so the first step up leads to the program folder
    // and the second to its parent, where the other temporary folder is expected to lie.
    const std::string climbingLanguage = "..\\..\\" + std::filesystem::path(outside.Host()).filename().string();

    Create();
    AppConfig.Set(CfgLanguage, climbingLanguage.c_str());
    // The first round uses the climbing language and the second FR, which has no catalogue. Both
    // must look the same: empty texts, the full layout, a box that stays open and no error
    // message.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Show([](TApropos& shown) {
                      EXPECT_EQ(shown.ModalResult(), ui::mrNone);
                      EXPECT_EQ(shown.Label1->Caption(), "Orvane Trainer");
                      EXPECT_EQ(shown.Label3->Caption(), "");
                      EXPECT_EQ(shown.Height(), 340);
                  }),
                  ui::mrCancel);
        AppConfig.Set(CfgLanguage, "FR");
    }
    EXPECT_TRUE(boxes.empty());

    // The same name is read once its folder is allowed, so only the confinement kept it out.
    rt::AddAllowedRoot(outside.Win());
    AppConfig.Set(CfgLanguage, climbingLanguage.c_str());
    EXPECT_EQ(Show([](TApropos& shown) {
                  EXPECT_EQ(shown.Label3->Caption(), "Version 2026");
                  shown.BitBtn1->Click();
              }),
              ui::mrOk);
}

TEST_F(AboutTest, EscOkAndAStartedLinkCloseTheBox) {
    WriteCatalogue("MSG/GB/ABOUT.MSG", AboutTexts("x"));
    Create();
    EXPECT_EQ(Show([](TApropos& shown) {
                  char key = 27;
                  shown.DispatchKeyPress(key);
              }),
              ui::mrCancel);
    EXPECT_EQ(Show([](TApropos& shown) {
                  char key = 'a';
                  shown.DispatchKeyPress(key);
                  EXPECT_EQ(shown.ModalResult(), ui::mrNone);
              }),
              ui::mrCancel);

    struct Case {
        const char* opener;
        int result;
    };
    // A link closes the box with mrOk only if the opener could be started. With a path that does
    // not exist or an empty one the box stays open, and mrCancel comes from the hook ending
    // without an answer.
    const Case openers[] = {{"/bin/true", ui::mrOk}, {"/nonexistent/opener", ui::mrCancel}, {"", ui::mrCancel}};
    for (const Case& c : openers) {
        ui::SetDesktopOpener(c.opener);
        for (ui::TLabel* TApropos::*link : {&TApropos::Label8, &TApropos::Label10, &TApropos::Label11}) {
            EXPECT_EQ(Show([&](TApropos& shown) { (shown.*link)->Click(); }), c.result) << c.opener;
        }
    }
}

}  // namespace
