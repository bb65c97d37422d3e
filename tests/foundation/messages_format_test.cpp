/*
 * Checks how TMessages turns a catalogue message and its arguments into the final text. A test
 * writes texts and format strings to a catalogue file and loads it; Get then renders each argument
 * by its specification, puts it in place of its placeholder and parses the markup. Flags changes
 * these steps, and SegStarts keeps the markup positions of the last parse, so the order of Get
 * calls matters where a test reads it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue_fixture.h"
#include "foundation/messages.h"

namespace {

class MessagesFormatTest : public CatalogueTest {
protected:
    // One message per case, each with its own format string from the file's chunk.
    TMessages& Catalogue(std::vector<std::string> texts, std::vector<std::string> formats) {
        msgc::CatalogueSpec spec = Spec(std::move(texts));
        // Formats pair with texts by position: message n uses formats[n].
        spec.formats = std::move(formats);
        messages.Load(WriteCatalogue("FMT.MSG", spec), TestKey);
        return messages;
    }

    TMessages messages{0};
};

TEST_F(MessagesFormatTest, ArgumentsFollowTheirSpecifications) {
    // Longer than the limit of 80 characters, to which it is cut even under "%.10s"; a text of 15
    // characters under the same format gives ten.
    const std::string hundred(100, 'h');
    const struct {
        const char* text;
        const char* format;
        std::vector<MessageArg> args;
        std::string expected;
    } cases[] = {
        {"%2 and %1", "%s %d", {"abc", 7}, "7 and abc"},
        {"[%3]", "%d %d", {1, 2, "third"}, "[third]"},
        {"%1", "%s", {hundred}, std::string(80, 'h')},
        {"%1", "%.10s", {hundred}, std::string(80, 'h')},
        {"%1", "%.3s", {"abcdef"}, "abc"},
        {"%1", "%.10s", {"abcdefghijklmno"}, "abcdefghij"},
        {"%2", "%d %-d", {1, 5}, "5"},
        {"%1", "%lX", {-1}, "FFFFFFFF"},
        {"%1 %2 %3 %4", "%lX %lX %lX %lX", {0x12u, 255, 0, 4096}, "12 FF 0 1000"},
        {"%1:%2", "%02d %d", {5, -3}, "05:-3"},
        {"%2", "%d %02.1lf", {1, 3.14159}, "3.1"},
        {"%1", "%e", {0.5}, "5.000000e-01"},
        {"%1", "%f", {1e300}, "inf"},  // a 32-bit float
        {"%1%2", "%c %c", {'o', 'k'}, "ok"},
        {"%1", "%-5d|", {42}, "42"},  // trailing text is no conversion: plain
        {"%1|", "%-5d", {42}, "42   |"},
        {"%1", "%02X", {10}, "0A"},
        {"a%1b%2c", "%d %d", {1}, "a1bc"},
        {"%F", "", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "15"},
        {"%f%a", "", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "1510"},
        {"%1", "%u", {"not a number"}, "not a number"},
        {"%1", "%d", {2.5}, "2.5"},
        {"%1", "%f", {3}, "3.000000"},
    };
    // A specification belongs to the argument's number, not to the place in the text: in "%2 and
    // %1" the 7 is argument 2 and takes "%d". Placeholders go on after 9 with hex letters in
    // either case, so "%f%a" gives arguments 15 and 10. A missing argument leaves nothing, and one
    // whose type does not suit the conversion is mostly shown in its plain form.
    std::vector<std::string> texts;
    std::vector<std::string> formats;
    for (const auto& c : cases) {
        texts.push_back(c.text);
        formats.push_back(c.format);
    }
    Catalogue(texts, formats);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(std::string(messages.Get(static_cast<unsigned>(i), c.args)), c.expected)
            << c.text << " with " << c.format;
    }
}

TEST_F(MessagesFormatTest, HostileFormatsFromTheFileFormatAsText) {
    const struct {
        const char* format;
        std::vector<MessageArg> args;
        std::string expected;
    } cases[] = {
        {"%n", {7}, "7"},         {"%s", {7}, "7"},
        {"%*d", {7}, "7"},        {"%500d", {7}, "7"},
        {"%.500f", {1.5}, "1.5"}, {"%ls", {"wide"}, "wide"},
        {"%lc", {65}, "65"},      {"%p", {7}, "7"},
        {"%hhn", {7}, "7"},       {"%80d", {7}, std::string(79, ' ') + "7"},
        {"%.80lf", {1e300}, ""},  // checked below: cut to 80
    };
    // Specifications that would write through a pointer, take a width from the arguments or ask
    // for a huge field are passed over, and the argument appears plainly. A width of 80 is still
    // obeyed: 79 blanks and the 7.
    std::vector<std::string> texts;
    std::vector<std::string> formats;
    for (const auto& c : cases) {
        texts.push_back("%1");
        formats.push_back(c.format);
    }
    Catalogue(texts, formats);
    for (size_t i = 0; i + 1 < std::size(cases); ++i)
        EXPECT_EQ(std::string(messages.Get(static_cast<unsigned>(i), cases[i].args)), cases[i].expected)
            << cases[i].format;
    // Uncut, 1e300 would take 301 digits, the point and 80 decimals.
    EXPECT_EQ(std::string(messages.Get(static_cast<unsigned>(std::size(cases) - 1), {1e300})).size(), 80u);
}

TEST_F(MessagesFormatTest, ArgFormatGivesSpecificationsAndClasses) {
    Catalogue({"x", "y"}, {"%d %02.1lf %.80s %lu %c %e %lf %X", "%G"});
    const struct {
        unsigned n;
        int k;
        const char* spec;
        ArgumentClass argClass;
    } cases[] = {
        {0, 1, "%d", ArgInt},  {0, 2, "%02.1lf", ArgDouble}, {0, 3, "%.80s", ArgText}, {0, 4, "%lu", ArgUnsignedLong},
        {0, 5, "%c", ArgChar}, {0, 6, "%e", ArgFloat},       {0, 7, "%lf", ArgDouble}, {0, 8, "%X", ArgInt},
        {0, 9, "%s", ArgText}, {1, 1, "%G", ArgDouble},      {5, 1, "%s", ArgText},
    };
    // Specifications count from 1. Past the last one, or for a message that does not exist, the
    // answer is "%s" and ArgText.
    for (const auto& c : cases) {
        std::string spec;
        EXPECT_EQ(messages.ArgFormat(c.n, spec, c.k), c.argClass) << c.spec;
        EXPECT_EQ(spec, c.spec);
    }
}

TEST_F(MessagesFormatTest, CallerTableReplacesTheFileFormats) {
    Catalogue({"%1", "%1"}, {"%d", "%d"});
    // One entry per message, closed by a null pointer. Message 0 now gives 007 in place of the 7
    // from the file's "%d".
    const char* table[] = {"%03d", "", nullptr};
    messages.SetArgFormatTable(table);
    EXPECT_STREQ(messages.Get(0, {7}), "007");
    EXPECT_STREQ(messages.Get(1, {7}), "7");
}

TEST_F(MessagesFormatTest, PercentSignsThatAreNoCodesStay) {
    Catalogue({"100%", "50%0 %[x%]", "%%1", "%1"}, {});
    EXPECT_STREQ(messages.Get(0), "100%");
    EXPECT_STREQ(messages.Get(1), "50%0 x");
    ASSERT_EQ(messages.SegStarts.size(), 1u);
    // The markup signs are removed before positions are counted, so x stands at 5 in "50%0 x".
    EXPECT_EQ(messages.SegStarts[0], 5u);
    EXPECT_STREQ(messages.Get(2, {"a"}), "%a");
    // Arguments are not scanned again for placeholders, but their markup is parsed.
    EXPECT_STREQ(messages.Get(3, {"%2 %[y%]"}), "%2 y");
    EXPECT_EQ(messages.SegStarts.size(), 1u);
}

TEST_F(MessagesFormatTest, DebugNumbersAndKeptMarkup) {
    // Thirteen messages, so that numbers 11 and 12 exist.
    std::vector<std::string> texts(13, "t");
    texts[11] = "%r%[red%] %1";
    texts[12] = "see %@[3]";
    Catalogue(texts, {});
    messages.Flags = MsgfShowNumbers;
    EXPECT_STREQ(messages.Get(11, {"x"}), "#11");
    EXPECT_STREQ(messages.Get(12), "#12@");

    messages.Flags = 0;
    EXPECT_STREQ(messages.Get(11, {"x"}), "red x");
    ASSERT_EQ(messages.SegStarts.size(), 1u);
    messages.Flags = MsgfKeepMarkup;
    // The placeholder is still filled, but the markup stays in the text and is not parsed.
    EXPECT_STREQ(messages.Get(11, {"x"}), "%r%[red%] x");
    EXPECT_EQ(messages.SegStarts.size(), 1u) << "the last parse stays recorded";
}

TEST_F(MessagesFormatTest, EarlierResultMayBePassedAsArgument) {
    Catalogue({"first text", "[%1]", "%1 and %1"}, {});
    const char* earlier = messages.Get(0);
    // The argument points to a result of the same object, so Get must not overwrite it before it
    // has been read. The last call uses it twice.
    EXPECT_STREQ(messages.Get(1, {earlier}), "[first text]");
    const char* again = messages.Get(1, {"z"});
    EXPECT_STREQ(messages.Get(2, {again}), "[z] and [z]");
}

TEST(MessagesPowerTest, IntegerPowers) {
    EXPECT_EQ(TMessages::Power(2, 0), 1);
    EXPECT_EQ(TMessages::Power(2, 3), 8);
    EXPECT_EQ(TMessages::Power(10, 4), 10000);
}

}  // namespace
