/*
 * Checks loading and reading of catalogue files: the byte layout, scrambling keys, check sums,
 * refusal of malformed tables, held texts, versions and redirection to another catalogue. Most
 * tests build a file with the fixture's writer, sometimes damage it, construct a TMessages on it
 * and compare status, count and texts. The first test uses bytes made by hand, so that reader and
 * writer are not merely compared with each other. A load takes the modulus as its argument and the
 * key from the file's header, so an owner who needs other values sets them after loading.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "foundation/messages.h"
#include "platform/runtime/byte_order.h"

namespace {

// Takes numbers instead of a literal so that zero bytes stay in the string, and casts each one so
// that values above 0x7F fit a char.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

std::string Le32(uint32_t v) {
    std::string out;
    rt::AppendLe32(out, v);
    return out;
}

using MessagesLoadTest = CatalogueTest;

// Built by hand from the layout, independent of the writer: two messages with key 1234,
// check sums with modulus 1234, and a format chunk.
TEST_F(MessagesLoadTest, HandMadeCatalogueReadsBack) {
    const std::string bytes = Bytes({
        0x00, 0x01, 0x18, 0x00, 0xd2, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x24, 0x00, 0x00, 0x00, 0x2e, 0x00,
        0x00, 0x00, 0x37, 0x00, 0x00, 0x00, 0x6e, 0x68, 0x6f, 0x67, 0x49, 0x00, 0xc5, 0x02, 0x00,
        0x00, 0x46, 0x09, 0x0f, 0x40, 0x00, 0x9c, 0x04, 0x00, 0x00, 0x01, 0x00, 0xff, 0xff, 0x0a,
        0x00, 0x00, 0x00, 0x02, 0x22, 0x60, 0x26, 0x22, 0x72, 0x21, 0x20, 0x66, 0x24,
    });
    TMessages messages(WriteBytes("HAND.MSG", bytes), 1234);
    ASSERT_EQ(messages.Status, MsgLoaded);
    EXPECT_EQ(messages.Count, 2u);
    EXPECT_EQ(messages.Key, 1234u);
    EXPECT_TRUE(messages.CheckVersion(1, 0));
    EXPECT_STREQ(messages.Get(0), "Hello");
    // CR LF is reduced to LF unless MsgfKeepCrlf is set. The flag acts on the next read, so no new
    // load is needed.
    EXPECT_STREQ(messages.GetRaw(1), "A\nB");
    messages.Flags = MsgfKeepCrlf;
    EXPECT_STREQ(messages.GetRaw(1), "A\r\nB");
    EXPECT_EQ(messages.CountCorrupt(), 0);
    ASSERT_EQ(messages.ArgFormats.size(), 2u);
    EXPECT_EQ(messages.ArgFormats[0], "%d");
    EXPECT_EQ(messages.ArgFormats[1], "%s %d");
    // The writer makes the same bytes.
    msgc::CatalogueSpec spec = Spec({"Hello", "A\r\nB"});
    spec.formats = std::vector<std::string>{"%d", "%s %d"};
    // Ties the writer to the hand-made layout. This also needs Spec's default key, modulus and
    // version to match these bytes; changing a default breaks the comparison.
    EXPECT_EQ(msgc::BuildCatalogue(spec), bytes);
}

TEST_F(MessagesLoadTest, WrittenCataloguesRoundTrip) {
    const std::string longText(1500, 'x');
    // The explicit length 5 keeps the zero byte inside the last text; without it the string would
    // end at "ab" before it was ever written.
    const std::vector<std::string> texts = {"first", "", "A\r\nB\rC", longText, std::string("ab\0cd", 5)};
    const struct {
        const char* name;
        int32_t key;
        int32_t headerKey;
        uint32_t ownerKey;  // set after loading when not 0
    } cases[] = {
        {"plain", 0, 0, 0},
        {"scrambled", TestKey, TestKey, 0},
        {"key set by the owner", TestKey, 0, TestKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        msgc::CatalogueSpec spec = Spec(texts, c.key);
        spec.headerKey = c.headerKey;
        TMessages messages(WriteCatalogue("RT.MSG", spec), TestKey);
        ASSERT_TRUE(messages.Status == MsgLoaded);
        // Loading succeeds without the key, since the header holds none here. The key must be set
        // after the load, which overwrites it, and before the first text is read.
        if (c.ownerKey != 0) messages.Key = c.ownerKey;
        ASSERT_EQ(messages.Count, 5u);
        EXPECT_STREQ(messages.GetRaw(0), "first");
        EXPECT_STREQ(messages.GetRaw(1), "");
        // Length counts the whole record: the text, its closing zero and the 4-byte check sum. An
        // empty text gives 0 + 5 = 5, and the long one below 1500 + 5 = 1505.
        EXPECT_EQ(messages.Length(1), 5u);
        // Only a CR directly before an LF is dropped; the lone CR before "C" stays.
        EXPECT_STREQ(messages.GetRaw(2), "A\nB\rC");
        EXPECT_EQ(messages.GetRaw(3), longText);
        EXPECT_EQ(messages.Length(3), 1505u);
        EXPECT_STREQ(messages.GetRaw(4), "ab");
        messages.Flags = MsgfKeepCrlf;
        EXPECT_STREQ(messages.GetRaw(2), "A\r\nB\rC");
        EXPECT_EQ(messages.CountCorrupt(), 0);
        // Number 5 is one past the last message. It reads as empty text like message 1, but its
        // length of 0 tells the two apart.
        EXPECT_STREQ(messages.GetRaw(5), "");
        EXPECT_EQ(messages.Length(5), 0u);
    }
}

TEST_F(MessagesLoadTest, FlippedByteReadsAsFFRun) {
    std::string bytes = msgc::BuildCatalogue(Spec({"alpha", "bravo", "charlie"}));
    // Entry 1 of the table lies at 24 + 4 = 28 and gives the start of "bravo". The next line flips
    // one bit in its second character, leaving the table and the neighbouring records intact.
    const uint32_t second = rt::LoadLe16(&bytes[28]);
    bytes[second + 1] = static_cast<char>(bytes[second + 1] ^ 0x20);
    const std::string path = WriteBytes("BAD.MSG", bytes);

    TMessages messages(path, TestKey);
    EXPECT_STREQ(messages.GetRaw(0), "alpha");
    EXPECT_EQ(std::string(messages.GetRaw(1)), std::string(5, '\xFF'));
    EXPECT_EQ(std::string(messages.GetRaw(1)), std::string(5, '\xFF')) << "every read";
    EXPECT_STREQ(messages.GetRaw(2), "charlie");
    EXPECT_FALSE(messages.IsCorrupt(0));
    EXPECT_TRUE(messages.IsCorrupt(1));
    EXPECT_EQ(messages.CountCorrupt(), 1);

    // Without a modulus nothing is tested: the damaged text comes through as it is.
    messages.Modulus = 0;
    EXPECT_FALSE(messages.IsCorrupt(1));
    EXPECT_EQ(messages.CountCorrupt(), 0);
    // Copied into a string because the three checks below all look at the same result.
    const std::string damaged = messages.GetRaw(1);
    EXPECT_EQ(damaged.size(), 5u);
    EXPECT_NE(damaged, "bravo");
    EXPECT_NE(damaged, std::string(5, '\xFF'));
}

TEST_F(MessagesLoadTest, MalformedFilesAreRefused) {
    // 4 + 4 + 4 + 12 = 24 bytes of header, with the table offset 24 in its third and fourth byte.
    // Offsets in the cases below therefore count from a table that follows directly.
    const std::string header = Bytes({0, 1, 24, 0}) + Le32(0) + Le32(0) + std::string(12, '\0');
    const std::string record = std::string("ab") + '\0' + Le32(0);  // 7 bytes
    // Each case breaks one rule. Entries 32 and 35 leave a record of 3 bytes, less than the 5 that
    // an empty text needs. Entries 36, 43, 40 start with a good 7-byte record and then run
    // backwards. An entry of 24 would put the first record on top of the table itself, and 400 or
    // 900 lie beyond the end of the file.
    const struct {
        const char* name;
        std::string bytes;
        int status;
    } cases[] = {
        {"empty file", "", MsgBadTable},
        {"short header", header.substr(0, 10), MsgBadTable},
        {"header only", header, MsgBadTable},
        {"first entry at the table", header + Le32(24), MsgBadTable},
        {"first entry past the end", header + Le32(400), MsgBadTable},
        {"record past the end", header + Le32(32) + Le32(900) + record, MsgBadTable},
        {"record under 5 bytes", header + Le32(32) + Le32(35) + record, MsgBadTable},
        {"decreasing table", header + Le32(36) + Le32(43) + Le32(40) + record + record, MsgBadTable},
        {"table offset past the end", Bytes({0, 1, 0xF0, 0xFF}) + header.substr(4) + Le32(24), MsgBadTable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMessages messages(WriteBytes("MAL.MSG", c.bytes), TestKey);
        EXPECT_EQ(messages.Status, c.status);
        // A refused file must look empty to callers: no count, empty texts for any number asked,
        // and no corrupt messages.
        EXPECT_EQ(messages.Count, 0u);
        EXPECT_STREQ(messages.Get(0), "");
        EXPECT_STREQ(messages.Get(1), "");
        EXPECT_EQ(messages.CountCorrupt(), 0);
    }
    // The smallest sound file: a table of one entry, no message.
    TMessages none(WriteBytes("NONE.MSG", header + Le32(28)), TestKey);
    // The first entry also tells the table's size: (28 - 24) / 4 = 1 entry. The last entry marks
    // the end of the last record, so one entry means no messages.
    EXPECT_EQ(none.Status, MsgLoaded);
    EXPECT_EQ(none.Count, 0u);
}

TEST_F(MessagesLoadTest, MissingFileFailsWithBoxOnlyWhenAsked) {
    TMessages messages(Win("NOPE.MSG"), TestKey);
    EXPECT_EQ(messages.Status, MsgClosed);
    EXPECT_EQ(messages.Count, 0u);
    EXPECT_STREQ(messages.Get(3), "");
    EXPECT_TRUE(boxes.empty());
    // ShowErrors is off after construction, so a box can only come from a later Load on the same
    // object.
    messages.ShowErrors = 1;
    EXPECT_FALSE(messages.Load(Win("NOPE.MSG"), 0));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, Win("NOPE.MSG"));
    EXPECT_EQ(boxes[0].flags, ui::MB_ICONINFORMATION);
}

TEST_F(MessagesLoadTest, DefaultCatalogueLiesBesideTheProgram) {
    WriteCatalogue("orvane.MSG", {"beside"});
    // With a modulus alone and no path, the constructor looks for orvane.MSG in the program's
    // folder.
    TMessages messages(0);
    EXPECT_EQ(messages.Status, MsgLoaded);
    EXPECT_STREQ(messages.Get(0), "beside");
}

TEST_F(MessagesLoadTest, LoadResetsWhatOwnersSet) {
    msgc::CatalogueSpec spec = Spec({"one", "two"});
    spec.formats = std::vector<std::string>{"%d"};
    const std::string path = WriteCatalogue("A.MSG", spec);
    TMessages messages(path, 0);
    messages.Key = 99;
    messages.Modulus = 77;
    messages.Flags = MsgfKeepMarkup | MsgfShowNumbers;
    messages.AltName = "X";
    messages.CnvLine = 1;
    messages.PrimaryUnits = 0;
    messages.ShowErrors = 1;
    // The table ends at the null pointer, giving two formats. The file holds one, so the size
    // shows below which of them is in force.
    const char* table[] = {"%s", "%s", nullptr};
    messages.SetArgFormatTable(table);
    ASSERT_EQ(messages.ArgFormats.size(), 2u);
    ASSERT_TRUE(messages.AddOverlay(0));

    ASSERT_TRUE(messages.Load(path, 5));
    // The key returns from the file's header, while the modulus is the argument of this Load.
    EXPECT_EQ(messages.Key, static_cast<uint32_t>(TestKey));
    EXPECT_EQ(messages.Modulus, 5u);
    EXPECT_EQ(messages.Flags, 0);
    EXPECT_EQ(messages.AltName, "");
    EXPECT_EQ(messages.CnvLine, 0);
    EXPECT_EQ(messages.PrimaryUnits, 1);
    EXPECT_EQ(messages.ShowErrors, 1) << "survives a load";
    EXPECT_TRUE(messages.OverlayNumbers.empty());
    ASSERT_EQ(messages.ArgFormats.size(), 1u);
    EXPECT_EQ(messages.ArgFormats[0], "%d");
    EXPECT_EQ(messages.DefaultFont, "MS Sans Serif");
    EXPECT_EQ(messages.DefaultSize, 8);
    messages.SetArgFormatTable(nullptr);
    EXPECT_EQ(messages.ArgFormats.size(), 1u) << "a null table changes nothing";
}

TEST_F(MessagesLoadTest, OverlaysAreServedFromMemory) {
    TMessages messages(WriteCatalogue("OV.MSG", {"text0", "text1", "text2"}), TestKey);
    EXPECT_EQ(messages.AddAllOverlays(), 3);
    EXPECT_FALSE(messages.AddOverlay(1)) << "already held";
    // Held texts need neither the key nor the check sums any more.
    messages.Key = 0;
    // Modulus 1 rather than 0, because 0 would switch the test off. Now a text read from the file
    // fails its sum and comes back as 0xFF, which shows whether a message was served from memory.
    messages.Modulus = 1;
    EXPECT_STREQ(messages.GetRaw(1), "text1");
    EXPECT_TRUE(messages.RemoveOverlay(1));
    EXPECT_FALSE(messages.RemoveOverlay(1));
    EXPECT_EQ(std::string(messages.GetRaw(1)), std::string(5, '\xFF'));
    EXPECT_STREQ(messages.GetRaw(2), "text2");
    // Two, not three, because overlay 1 was removed above.
    EXPECT_EQ(messages.RemoveAllOverlays(), 2);
    EXPECT_STRNE(messages.GetRaw(0), "text0");

    TMessages closed(Win("NOPE.MSG"), 0);
    EXPECT_FALSE(closed.AddOverlay(0)) << "no list without a file";
}

TEST_F(MessagesLoadTest, VersionMismatchShowsBoxWithFileVersion) {
    msgc::CatalogueSpec spec = Spec({"x"});
    spec.major = 2;
    spec.minor = 7;
    TMessages messages(WriteCatalogue("VER.MSG", spec), 0);
    EXPECT_TRUE(messages.CheckVersion(2, 7));
    // Both numbers must match exactly; a file of version 2.7 does not satisfy a request for 2.6.
    EXPECT_FALSE(messages.CheckVersion(2, 6));
    EXPECT_TRUE(boxes.empty());
    messages.ShowErrors = 1;
    EXPECT_FALSE(messages.CheckVersion(1, 7));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "VER.MSG 2.7");
}

TEST_F(MessagesLoadTest, RedirectionLoadsTheNamedCatalogue) {
    WriteCatalogue("MSG/FR/COMMON.MSG", {"bonjour", "merci"});
    // The path is taken from the file itself: the first ".." drops COMMON.MSG, the second drops
    // GB, then FR is added and the same file name is looked up there. The texts asked for
    // afterwards come from that file.
    const std::string path = WriteCatalogue("MSG/GB/COMMON.MSG", {"%@[..\\..\\FR -1]"});
    TMessages messages(path, TestKey);
    ASSERT_EQ(messages.Status, MsgLoaded);
    EXPECT_EQ(messages.Count, 2u);
    // The modulus given to the constructor does not carry over to the target, so its check sums
    // stay untested until the owner sets one.
    EXPECT_EQ(messages.Modulus, 0u) << "the owner sets it again";
    EXPECT_STREQ(messages.Get(1), "merci");
    EXPECT_EQ(messages.Path, path) << "owners compare the path they asked for";

    // One ordinary message loads as it is.
    TMessages single(WriteCatalogue("ONE.MSG", {"only"}), TestKey);
    EXPECT_EQ(single.Count, 1u);
    EXPECT_STREQ(single.Get(0), "only");
}

TEST_F(MessagesLoadTest, RedirectionLoopsAndEscapesAreRefused) {
    // GB leads to FR, FR back to GB.
    WriteCatalogue("LOOP/FR/COMMON.MSG", {"%@[..\\..\\GB -1]"});
    const std::string loop = WriteCatalogue("LOOP/GB/COMMON.MSG", {"%@[..\\..\\FR -1]"});
    // Following the two files without a limit would never end, so this test also checks that the
    // load returns at all.
    TMessages messages(loop, 0);
    EXPECT_NE(messages.Status, MsgLoaded);
    EXPECT_EQ(messages.Count, 0u);
    EXPECT_STREQ(messages.Get(0), "");

    // A catalogue that names itself.
    TMessages self(WriteCatalogue("SELF/COMMON.MSG", {"%@[.. -1]"}), 0);
    EXPECT_NE(self.Status, MsgLoaded);

    // A target outside the program's data is not opened.
    temp.Write("OUT/COMMON.MSG", msgc::BuildCatalogue(Spec({"secret"})));
    // Dropping the file name, ESC and the program folder in turn leads outside. The target exists
    // and is well formed, so only the place it lies in can be the reason for the refusal.
    TMessages escape(WriteCatalogue("ESC/COMMON.MSG", {"%@[..\\..\\..\\OUT -1]"}), 0);
    EXPECT_NE(escape.Status, MsgLoaded);
    EXPECT_STRNE(escape.Get(0), "secret");
}

}  // namespace
