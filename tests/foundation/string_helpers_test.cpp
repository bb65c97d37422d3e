/*
 * Checks the text helpers: splitting into field lists, picking single fields, and integer powers
 * and hex numbers. The splitters differ in ways the cases pin down: SplitChar replaces the list
 * and keeps inner empty fields, SplitFields appends and skips empty ones, and SplitBracketFields
 * stops at the first empty group. The lists hold allocated texts, which FieldList frees when its
 * scope ends.
 */
#include "foundation/string_helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/tarray.h"

namespace {

using Fields = std::vector<std::string>;

// Owns a field list and its texts for one test.
struct FieldList {
    TArray<char*> list;
    ~FieldList() { FreeFieldTexts(list); }
    Fields Texts() {
        Fields texts;
        for (unsigned i = 0; i < list.Count; ++i) texts.emplace_back(list.At(static_cast<int>(i)));
        return texts;
    }
};

struct SplitCase {
    const char* text;
    Fields expected;
};

// A separator closes the field before it, so "#" gives one empty field and "a#b#" only two, while
// the empty text gives none.
TEST(StringHelpers, SplitCharKeepsInnerEmptyFieldsButNotAFinalOne) {
    const SplitCase cases[] = {
        {"a#b", {"a", "b"}}, {"a#b#", {"a", "b"}}, {"", {}},         {"a##b#", {"a", "", "b"}},
        {"#a", {"", "a"}},   {"#", {""}},          {"abc", {"abc"}},
    };
    for (const auto& c : cases) {
        FieldList fields;
        // The old entry shows that SplitChar starts from an empty list. It drops the pointer
        // without freeing the text, so the text still belongs to the test, which deletes it below.
        char* stale = CopyText("stale");
        fields.list.Insert(0, stale, 1);
        EXPECT_EQ(SplitChar(fields.list, c.text, '#'), c.expected.size()) << c.text;
        EXPECT_EQ(fields.Texts(), c.expected) << c.text;
        delete[] stale;
    }
}

TEST(StringHelpers, SplitStringResumesBehindEachSeparator) {
    const SplitCase cases[] = {
        {"pos\n## one\n## two", {"pos", "one", "two"}},
        {"a--b--", {"a", "b"}},
        {"a---b", {"a", "-b"}},
        {"--a", {"", "a"}},
        {"plain", {"plain"}},
    };
    for (const auto& c : cases) {
        FieldList fields;
        // Only the first case contains a line break; it is split at the longer separator and the
        // others at "--".
        const char* separator = std::string(c.text).find('\n') != std::string::npos ? "\n## " : "--";
        SplitString(fields.list, c.text, separator);
        EXPECT_EQ(fields.Texts(), c.expected) << c.text;
    }
}

// An empty separator would match at every place without moving on, hence the early return with
// nothing added.
TEST(StringHelpers, SplitStringWithEmptySeparatorReturnsAtOnce) {
    FieldList fields;
    EXPECT_EQ(SplitString(fields.list, "abc", ""), 0u);
    EXPECT_EQ(fields.list.Count, 0u);
}

TEST(StringHelpers, SplitFieldsSkipsEmptyFieldsAndAppends) {
    FieldList fields;
    // The return value is the length of the whole list and not the number just added: ";x;;" adds
    // one field to three and gives 4.
    EXPECT_EQ(SplitFields(fields.list, "1-3;5-7;9", ';'), 3u);
    EXPECT_EQ(SplitFields(fields.list, ";x;;", ';'), 4u);
    EXPECT_EQ(fields.Texts(), (Fields{"1-3", "5-7", "9", "x"}));
}

// The 73 characters beyond the limit are dropped and do not start another field, and the field
// after the long one is still read whole.
TEST(StringHelpers, FieldsAreCutAt127Characters) {
    const std::string longField(200, 'k');
    const std::string cut(MaxFieldLength, 'k');
    FieldList fields;
    SplitFields(fields.list, (longField + ";b").c_str(), ';');
    SplitBracketFields(fields.list, ("[" + longField + "][c]").c_str(), '[');
    EXPECT_EQ(fields.Texts(), (Fields{cut, "b", cut, "c"}));
    EXPECT_EQ(GetField(("#" + longField).c_str(), 1, '#', '#'), cut);
}

TEST(StringHelpers, FindSeparatorAndGetField) {
    // The result is the index just behind the nth separator: the second '#' of "a#b#c" is at 3,
    // which gives 4. Count 0 means the start of the text, and -1 means there are too few
    // separators.
    EXPECT_EQ(FindSeparator("a#b#c", 2, '#'), 4);
    EXPECT_EQ(FindSeparator("a#b", 0, '#'), 0);
    EXPECT_EQ(FindSeparator("a#b", 2, '#'), -1);

    struct Case {
        const char* text;
        int n;
        char separator, terminator;
        const char* expected;
    };
    // Field n begins behind the nth separator and runs to the terminator or the end of the text.
    // So with n = 0 the text before any separator is read, and a field that is not there gives an
    // empty string, not null.
    const Case cases[] = {
        {"[A][B]", 2, '[', ']', "B"}, {"[A][B]", 3, '[', ']', ""},    {"[A][B]", 1, '[', ']', "A"},
        {"[]x", 1, '[', ']', ""},     {"[open", 1, '[', ']', "open"}, {"3#1#2", 0, '#', '#', "3"},
        {"3#1#2", 2, '#', '#', "2"},  {"", 0, '#', '#', ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(GetField(c.text, c.n, c.separator, c.terminator), c.expected) << c.text << " " << c.n;
}

TEST(StringHelpers, SplitBracketFieldsStopsAtFirstEmptyGroup) {
    // Text between groups is ignored and a group left open runs to the end, but in "[A][][C]" the
    // C is never reached.
    const SplitCase cases[] = {
        {"[A][][C]", {"A"}},
        {"[A] x [B]", {"A", "B"}},
        {"no groups", {}},
        {"[only", {"only"}},
    };
    for (const auto& c : cases) {
        FieldList fields;
        SplitBracketFields(fields.list, c.text, '[');
        EXPECT_EQ(fields.Texts(), c.expected) << c.text;
    }
}

TEST(StringHelpers, IntPowerWrapsIn32Bits) {
    EXPECT_EQ(IntPower(16, 0), 1);
    EXPECT_EQ(IntPower(16, 3), 4096);
    EXPECT_EQ(IntPower(-2, 3), -8);
    // 16 to the 8th is 2 to the 32nd, one more than 32 bits can hold, so nothing remains.
    EXPECT_EQ(IntPower(16, 8), 0);
    EXPECT_EQ(static_cast<uint32_t>(IntPower(2, 31)), 0x80000000u);
    EXPECT_EQ(IntPower(16, 4000000000u), 0);
}

TEST(StringHelpers, HexToInt) {
    struct Case {
        const char* text;
        unsigned count;
        int expected;
    };
    // Count 0 reads the whole text. Otherwise count includes the "0x" prefix, so 3 characters of
    // "0x1f" are "0x1", and a text shorter than count is filled with zero digits: "1A" with 4
    // gives 0x1A00. One bad digit makes the result 0, and eight F's wrap to -1.
    const Case cases[] = {
        {"0x1f", 0, 31},       {"12G4", 0, 0},          {"0x", 0, 0},        {"1A", 4, 0x1A00}, {"ff", 0, 255},
        {"0X2100", 0, 0x2100}, {"12345", 3, 0x123},     {"", 0, 0},          {"0x1f", 1, 0},    {"0x1f", 2, 0},
        {"0x1f", 3, 1},        {"ABCDEF", 0, 0xABCDEF}, {"FFFFFFFF", 0, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(HexToInt(c.text, c.count), c.expected) << c.text << "," << c.count;
}

}  // namespace
