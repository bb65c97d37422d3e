/*
 * Checks how message text pulls in text from other files: %@[name number] inserts a message from a
 * .MSG file and %#[name number] inserts one line of a .CNV entry. The fixture writes a few small
 * catalogues and loads the main one, then the tests ask for numbered messages and compare the
 * finished text. AltName, CnvLine, ShowErrors and Modulus are changed between reads without a new
 * load, because they act when a message is read. The last two tests call ReadExternal directly,
 * which returns a length and leaves the text in External.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "foundation/messages.h"
#include "platform/runtime/byte_order.h"

namespace {

class MessagesIncludeTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        WriteCatalogue("MSG/GB/OTHER.MSG", {"other zero", "other one %1", "%r%[red%]"});
        // These entries mix line ends on purpose: CR LF, a bare LF, a trailing LF and lone CRs
        // inside a line. CnvLine 0 and 1 pick the part before or after the line feed.
        msgc::CatalogueSpec units = Spec({"bar\r\npsi", "kPa", "single\n", "a\rb\r\nc", "x\ryz\nw"});
        WriteCatalogue("MSG/GB/UNITS.CNV", units);
        WriteCatalogue("MSG/GB/MAIN.CNV", {"metre\nfoot"});
        // The position in this array is the message number passed to Get, so a new text belongs at
        // the end; inserting one earlier shifts the expectations of several tests.
        const char* const texts[] = {
            "a %@[OTHER 0] b",                                 // 0
            "[%@[OTHER 1]]",                                   // 1
            "own: %@[3].",                                     // 2
            "three",                                           // 3
            "alt %@[? 0]",                                     // 4
            "cut %@[OTHER 0 and the rest",                     // 5
            "x%@[NOPE 0]y%@[OTHER 9]z",                        // 6
            "%@[OTHER 0]%@[OTHER 2]",                          // 7
            "p=%#[UNITS 0] and %#[0]!",                        // 8
            "%#[UNITS 1]|%#[UNITS 2]|%#[UNITS 7]|%#[NONE 0]",  // 9
            "%#[? 0]",                                         // 10
            "out %@[..\\..\\..\\OUT\\OUT 0]",                  // 11
            "%#[UNITS 0",                                      // 12
            "%#[UNITS 3]",                                     // 13
            "%#[UNITS 4]",                                     // 14
            "%@[3] 5 more",                                    // 15
            "%@[3] more",                                      // 16
        };
        main = WriteCatalogue("MSG/GB/MAIN.MSG", std::vector<std::string>(std::begin(texts), std::end(texts)));
        messages.Load(main, TestKey);
    }

    std::string main;
    // Constructed before SetUp has written any file, so the main catalogue has to be loaded
    // explicitly there.
    TMessages messages{0};
};

TEST_F(MessagesIncludeTest, InclusionsInsertOtherMessages) {
    const struct {
        unsigned n;
        std::string expected;
    } cases[] = {
        {0, "a other zero b"},
        {2, "own: three."},
        {5, "cut other zero"},
        {6, "xyz"},
        // The name is read up to the first blank, ']' included: "3]" and 5 name no file.
        {15, " 5 more"},
        {16, "three more"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(messages.Get(c.n)), c.expected) << c.n;
    // Placeholders of the included text take the including message's arguments.
    EXPECT_STREQ(messages.Get(1, {"arg"}), "[other one arg]");
    // Markup of included texts is parsed with the rest.
    EXPECT_STREQ(messages.Get(7), "other zerored");
    // "other zero" fills positions 0 to 9, so the red segment of the second inclusion starts at 10
    // in the joined text, not at 0 as in its own message.
    ASSERT_EQ(messages.SegStarts.size(), 1u);
    EXPECT_EQ(messages.SegStarts[0], 10u);
    EXPECT_EQ(messages.SegmentColour(10), 1);
}

TEST_F(MessagesIncludeTest, QuestionMarkStandsForTheAlternativeName) {
    EXPECT_STREQ(messages.Get(4), "alt ");
    messages.AltName = "OTHER";
    EXPECT_STREQ(messages.Get(4), "alt other zero");
}

TEST_F(MessagesIncludeTest, MissingFilesInsertNothingAndShowBoxOnlyWhenAsked) {
    EXPECT_STREQ(messages.Get(6), "xyz");
    EXPECT_TRUE(boxes.empty());
    messages.ShowErrors = 1;
    EXPECT_STREQ(messages.Get(6), "xyz");
    ASSERT_EQ(boxes.size(), 1u) << "the missing file; a number outside a file shows nothing";
    EXPECT_NE(boxes[0].caption.find("NOPE.MSG"), std::string::npos);
}

TEST_F(MessagesIncludeTest, InclusionsStayInsideTheProgramData) {
    // The target really exists and is readable; otherwise an empty insertion would only prove that
    // the file was missing.
    temp.Write("OUT/OUT.MSG", msgc::BuildCatalogue(Spec({"secret"})));
    EXPECT_STREQ(messages.Get(11), "out ");
}

TEST_F(MessagesIncludeTest, ConversionsPickTheUnitLine) {
    EXPECT_STREQ(messages.Get(8), "p=bar and metre!");
    messages.CnvLine = 1;
    EXPECT_STREQ(messages.Get(8), "p=psi and foot!");
    // Four ways to have no second line: an entry of one line, nothing after the trailing line
    // feed, a number past the end, and a missing file. Each inserts nothing, so just the
    // separators remain.
    EXPECT_STREQ(messages.Get(9), "|||");
    messages.CnvLine = 0;
    EXPECT_STREQ(messages.Get(9), "kPa|single||");
    EXPECT_STREQ(messages.Get(10), "") << "no alternative name: \"?\" itself is no file";
    messages.AltName = "UNITS";
    EXPECT_STREQ(messages.Get(10), "bar");
    EXPECT_STREQ(messages.Get(12), "bar") << "no ']': the text ends with the conversion";
    // The line up to the LF is "a", CR, "b", CR; dropping its last character removes the CR that
    // belonged to the line end, while the inner CR stays.
    EXPECT_STREQ(messages.Get(13), "a\rb");
    // A line holding a CR loses its last character, whatever that is.
    EXPECT_STREQ(messages.Get(14), "x\ry");
}

TEST_F(MessagesIncludeTest, ExternalReadsCheckTheirSums) {
    std::string bytes = msgc::BuildCatalogue(Spec({"good", "damaged"}));
    // The offset table starts at byte 24 with 4 bytes an entry, so entry 1 is at 28. Its low 16
    // bits are enough for a file this small.
    const uint32_t second = rt::LoadLe16(&bytes[28]);
    bytes[second] = static_cast<char>(bytes[second] ^ 0x01);
    const std::string path = WriteBytes("MSG/GB/EXT.MSG", bytes);
    EXPECT_EQ(messages.ReadExternal(path, 0), 4u);
    EXPECT_EQ(messages.External, "good");
    EXPECT_EQ(messages.ReadExternal(path, 1), 7u);
    // A failed check sum keeps the length of the text, 7 for "damaged", but replaces every
    // character by 0xFF.
    EXPECT_EQ(messages.External, std::string(7, '\xFF'));
    EXPECT_EQ(messages.ReadExternal(path, 2), 0u);
    EXPECT_EQ(messages.External, "");
    messages.Modulus = 0;
    // With modulus 0 the sum is not tested, so the same 7 characters come through with their
    // flipped bit.
    EXPECT_EQ(messages.ReadExternal(path, 1), 7u);
    EXPECT_NE(messages.External, std::string(7, '\xFF'));
}

TEST_F(MessagesIncludeTest, PlainExternalFileTakesTheCataloguesKey) {
    // A file without a header key is read with this catalogue's key.
    msgc::CatalogueSpec spec = Spec({"keyed"});
    // The text is still scrambled, but the header no longer tells the key; reading it works
    // because the loaded catalogue has the same one.
    spec.headerKey = 0;
    const std::string path = WriteCatalogue("MSG/GB/NOKEY.MSG", spec);
    EXPECT_EQ(messages.ReadExternal(path, 0), 5u);
    EXPECT_EQ(messages.External, "keyed");
}

}  // namespace
