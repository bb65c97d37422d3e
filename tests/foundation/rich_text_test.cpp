/*
 * Checks how message markup becomes character formatting in a rich edit. Show lets the catalogue
 * parse marked text, puts the remaining text into the control and applies the formats; At then
 * reads the attributes of single characters. Parsing must come before applying, since the
 * catalogue holds the segments found by its last parse. The control starts with a font unlike the
 * catalogue's, which reveals where each value comes from.
 */
#include "foundation/rich_text.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/messages.h"
#include "platform/ui/form.h"
#include "platform/ui/rich_edit.h"
#include "platform/ui/ui_test_support.h"

namespace {

using ui::TCharAttributes;
using ui::TFontStyles;

class RichTextTest : public ui::test::FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        edit = new ui::TRichEdit(form);
        edit->SetParent(form);
        // A font unlike the catalogue's defaults, so that every applied value shows.
        edit->Font().Name = "Arial";
        edit->Font().Size = 12;
        edit->Font().Color = ui::clRed;
    }

    // The text with its markup parsed by the catalogue, put into the edit and formatted.
    void Show(const std::string& marked) {
        // ParseMarkup rewrites its buffer, so it gets a copy that can be changed. Positions in the
        // tests therefore count the characters left once the markup is gone.
        std::string text = marked;
        catalogue.ParseMarkup(text.data());
        edit->SetText(text.c_str());
        ApplyMessageFormats(*edit, catalogue);
    }

    TCharAttributes At(int position) const { return edit->AttributesAt(position); }

    TMessages catalogue{0};
    ui::TRichEdit* edit = nullptr;
};

// What text outside any segment looks like. Its size 8 is the catalogue's, while segments take the
// control's 12, so the size alone tells the two apart.
const TCharAttributes Plain{ui::clBlack, TFontStyles{}, "MS Sans Serif", 8};

TEST_F(RichTextTest, TextWithoutMarkupTakesTheCatalogueDefaults) {
    Show("plain text");
    for (int i = 0; i < 10; ++i) EXPECT_EQ(At(i), Plain) << i;
    EXPECT_EQ(edit->SelLength(), 0);
}

TEST_F(RichTextTest, SegmentsGetColourStyleFontAndTheControlsSize) {
    // Without markup this reads "red plain blue last": red covers 0 to 2, blue 10 to 13 and last
    // 15 to 18. Codes placed before "%[" shape the segment that follows and do not carry over:
    // "last" has neither the bold nor the underline of "blue".
    Show("%r%[red%] plain %u%o%l%[blue%] %$[Courier New]%y%i%s%[last%]");
    const TCharAttributes red{ui::clRed, TFontStyles{}, "MS Sans Serif", 12};
    const TCharAttributes blue{ui::clBlue, TFontStyles{ui::fsBold, ui::fsUnderline}, "MS Sans Serif", 12};
    const TCharAttributes last{ui::clYellow, TFontStyles{ui::fsItalic, ui::fsStrikeOut}, "Courier New", 12};
    EXPECT_EQ(At(0), red);
    EXPECT_EQ(At(2), red);
    EXPECT_EQ(At(3), Plain);
    EXPECT_EQ(At(9), Plain);
    EXPECT_EQ(At(10), blue);
    EXPECT_EQ(At(13), blue);
    EXPECT_EQ(At(14), Plain);
    EXPECT_EQ(At(15), last);
    EXPECT_EQ(At(18), last);
    EXPECT_EQ(edit->SelLength(), 0);
}

TEST_F(RichTextTest, SegmentsStartingTogetherShareTheFirstOnesFormatting) {
    // Both segments start at position 0. The outer one has no colour code and gives black, and the
    // inner %r is lost.
    Show("%[%r%[x%]%]y");
    EXPECT_EQ(At(0).Color, ui::clBlack) << "not the control's red nor the inner segment's";
    EXPECT_EQ(At(0).Size, 12);
    EXPECT_EQ(At(1), Plain);
}

TEST_F(RichTextTest, UnclosedSegmentsChangeNothingVisible) {
    Show("ab%r%[cd");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(At(i), Plain) << i;
}

TEST_F(RichTextTest, InnerSegmentsOverwriteOuterOnes) {
    // Here the starts differ, 0 and 1, so the inner segment does apply; "c" shows that the outer
    // colour resumes behind it.
    Show("%u%[a%g%[b%]c%]");
    EXPECT_EQ(At(0).Color, ui::clBlue);
    EXPECT_EQ(At(1).Color, ui::clLime);
    EXPECT_EQ(At(2).Color, ui::clBlue);
}

TEST_F(RichTextTest, FormatRichTextCountsFromTheTagAndKeepsUnsetFontParts) {
    edit->SetText("0123456789");
    ApplyMessageFormat(*edit, catalogue);
    edit->SetTag(3);
    // With the tag at 3, start 1 and length 2 reach positions 4 and 5. The empty font name and
    // size 0 leave those parts as they were, which is why Plain's values return in the expected
    // attributes.
    FormatRichText(*edit, 1, 2, 96, 1 | 8, "", 0);
    const TCharAttributes changed{ui::clWhite, TFontStyles{ui::fsBold, ui::fsItalic}, "MS Sans Serif", 8};
    EXPECT_EQ(At(3), Plain);
    EXPECT_EQ(At(4), changed);
    EXPECT_EQ(At(5), changed);
    EXPECT_EQ(At(6), Plain);
    // Unknown codes are black; a new call drops the earlier styles.
    FormatRichText(*edit, 1, 1, 7, 0, "Arial", 14);
    EXPECT_EQ(At(4), (TCharAttributes{ui::clBlack, TFontStyles{}, "Arial", 14}));
}

}  // namespace
