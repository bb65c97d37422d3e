/*
 * Checks the parser that strips formatting codes from a message and records the formatted
 * stretches as segments. ParseMarkup rewrites the buffer in place and fills parallel arrays of
 * starts, lengths, attributes and fonts, which the tests gather into one list to compare.
 * Positions count characters of the stripped text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/messages.h"

namespace {

// The high four bits of attr hold the colour and the low four the style: %u with %o gives 0x31,
// colour 3 and style 1.
struct Segment {
    unsigned start;
    unsigned length;
    unsigned attr;
    std::string font;
    bool operator==(const Segment&) const = default;
};

// Lets a failed comparison print readable segments; std::dec puts the stream back so that later
// numbers are not printed in hex.
std::ostream& operator<<(std::ostream& out, const Segment& s) {
    return out << "(" << s.start << ", " << s.length << ", 0x" << std::hex << s.attr << std::dec << ", " << s.font
               << ")";
}

std::vector<Segment> Segments(const TMessages& m) {
    std::vector<Segment> out;
    for (size_t i = 0; i < m.SegStarts.size(); ++i)
        out.push_back({m.SegStarts[i], m.SegLengths[i], m.SegAttrs[i], m.SegFonts[i]});
    return out;
}

constexpr const char* Sans = "MS Sans Serif";

TEST(MessagesMarkupTest, ParseMarkupTable) {
    const std::string longFont(200, 'F');
    // In the nesting case, closing "c" brings back 0x30 of the enclosing segment, so "d" loses the
    // %r. Segments are listed in the order they open, the outer one first.
    const struct {
        const char* name;
        std::string text;
        std::string plain;
        std::vector<Segment> segments;
    } cases[] = {
        {"colours and styles",
         "%r%[red%] plain %u%o%[blue bold%]",
         "red plain blue bold",
         {{0, 3, 0x10, Sans}, {10, 9, 0x31, Sans}}},
        {"nesting keeps the enclosing formatting",
         "%[a%]%u%[b%r%[c%]%[d%]%]",
         "abcd",
         {{0, 1, 0x00, Sans}, {1, 3, 0x30, Sans}, {2, 1, 0x10, Sans}, {3, 1, 0x30, Sans}}},
        {"styles add up, colours replace", "%o%i%g%y%[x%]", "x", {{0, 1, 0x59, Sans}}},
        {"stray close restores the defaults", "%r%]%[x%]", "x", {{0, 1, 0x00, Sans}}},
        {"unclosed segments keep length 0", "%[abc%[de", "abcde", {{0, 0, 0, Sans}, {3, 0, 0, Sans}}},
        {"fonts apply to later segments",
         "%[a%]%$[Arial]%[b%]%]%[c%]",
         "abc",
         {{0, 1, 0, Sans}, {1, 1, 0, "Arial"}, {2, 1, 0, Sans}}},
        {"font names keep 128 characters", "%$[" + longFont + "]%[z%]", "z", {{0, 1, 0, std::string(128, 'F')}}},
        {"unterminated font takes the rest", "ab%$[Arial", "ab", {}},
        {"other percent signs stay and count", "5%z%%%[x%]%", "5%z%%x%", {{5, 1, 0, Sans}}},
        {"empty text", "", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMessages m(0);
        std::string text = c.text;
        m.ParseMarkup(text.data());
        // The parser shortens the text by moving its closing zero, while the std::string keeps its
        // old size; going through c_str() compares just the part that counts.
        EXPECT_EQ(std::string(text.c_str()), c.plain);
        EXPECT_EQ(Segments(m), c.segments);
    }
}

TEST(MessagesMarkupTest, DefaultsComeFromTheCatalogue) {
    TMessages m(0);
    m.SetFont(2, 0x40, 10, "Courier New is a long font name");
    EXPECT_EQ(m.DefaultFont, "Courier New is a lon");
    // The stray close cancels %r and returns to the defaults from SetFont, 0x40 with 2 giving
    // 0x42, not to zero.
    std::string text = "%[a%]%r%]%[b%]";
    m.ParseMarkup(text.data());
    EXPECT_EQ(Segments(m),
              (std::vector<Segment>{{0, 1, 0x42, "Courier New is a lon"}, {1, 1, 0x42, "Courier New is a lon"}}));
}

TEST(MessagesMarkupTest, SegmentQueriesFindTheFirstSegmentAtAPosition) {
    TMessages m(0);
    std::string text = "%[%r%[x%]%] %$[Arial]%u%l%[y%]";
    m.ParseMarkup(text.data());
    EXPECT_STREQ(text.c_str(), "x y");
    EXPECT_EQ(m.SegmentColour(0), 0) << "the outer segment starts there first";
    EXPECT_STREQ(m.SegmentFont(0), Sans);
    EXPECT_EQ(m.SegmentColour(2), 3);
    EXPECT_EQ(m.SegmentStyle(2), 2);
    EXPECT_STREQ(m.SegmentFont(2), "Arial");
    // Position 1 is the blank between the segments. A null font marks it as unformatted, since
    // colour 0 and style 0 also occur in real segments.
    EXPECT_EQ(m.SegmentFont(1), nullptr);
    EXPECT_EQ(m.SegmentColour(1), 0);
    EXPECT_EQ(m.SegmentStyle(1), 0);
}

}  // namespace
