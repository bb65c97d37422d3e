/*
 * Checks ParseContextLine on whole, loosely spaced, empty and malformed lines. The parser takes up
 * to eight values from left to right, and ValuesRead tells how far it got, so the tests use that
 * count to pin down where a bad line stops. Acceptance and the data version are judged separately.
 */
#include "app/context_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ContextLineTest, ExampleLine) {
    const ContextLineResult r = ParseContextLine("K[2100:200] BR2 PT10 LDE- F0 P0:[-]");
    ASSERT_TRUE(r.Accepted());
    // The eight values are both version halves, BR, PT, LDE, F, P and the bracketed name. The
    // count matters here because "-" is also the default of both texts.
    EXPECT_EQ(r.ValuesRead, 8);
    EXPECT_TRUE(r.Fields.HasCurrentDataVersion());
    EXPECT_EQ(r.Fields.DataVersion[0], 0x2100u);
    EXPECT_EQ(r.Fields.DataVersion[1], 0x0200u);
    EXPECT_EQ(r.Fields.RightAnswer, 2);
    EXPECT_EQ(r.Fields.Points, 10);
    EXPECT_EQ(r.Fields.ScriptName, "-");
    EXPECT_EQ(r.Fields.HistoryF, 0);
    EXPECT_EQ(r.Fields.Page, 0);
    EXPECT_EQ(r.Fields.DocName, "-");
}

// The texts are at their limits: 20 characters of script name and 23 of document name pass, while
// the malformed cases refuse 21 and 24.
TEST(ContextLineTest, FullLineWithLooseBlanksAndLongestTexts) {
    const std::string script(20, 's');
    const std::string doc = "Pump manual, part 2 (b)";  // 23 characters, blanks included
    // Also allowed are a 0x prefix, a leading zero, tabs, a blank after a tag, no blank between
    // F12 and P3, and text after the closing bracket.
    const ContextLineResult r =
        ParseContextLine("K[0x2100:0200]   BR 6\tPT-5 LDE " + script + " F12P3:[" + doc + "] trailing");
    ASSERT_TRUE(r.Accepted()) << r.ValuesRead;
    EXPECT_TRUE(r.Fields.HasCurrentDataVersion());
    EXPECT_EQ(r.Fields.RightAnswer, 6);
    EXPECT_EQ(r.Fields.Points, -5);
    EXPECT_EQ(r.Fields.ScriptName, script);
    EXPECT_EQ(r.Fields.HistoryF, 12);
    EXPECT_EQ(r.Fields.Page, 3);
    EXPECT_EQ(r.Fields.DocName, doc);
}

// Only the truly empty line passes with no values; a line of three blanks is among the malformed
// ones.
TEST(ContextLineTest, EmptyLineIsAcceptedWithDefaults) {
    const ContextLineResult r = ParseContextLine("");
    EXPECT_TRUE(r.Accepted());
    EXPECT_EQ(r.ValuesRead, 0);
    EXPECT_FALSE(r.Fields.HasCurrentDataVersion());
    EXPECT_EQ(r.Fields.ScriptName, "-");
    EXPECT_EQ(r.Fields.DocName, "-");
}

// Hex digits may mix cases, and a different version is no parse error, so callers must ask for it
// separately.
TEST(ContextLineTest, OtherDataVersionReadsButIsNotCurrent) {
    const ContextLineResult r = ParseContextLine("K[2100:2aB] BR2 PT10 LDE- F0 P0:[-]");
    ASSERT_TRUE(r.Accepted());
    EXPECT_EQ(r.Fields.DataVersion[1], 0x2ABu);
    EXPECT_FALSE(r.Fields.HasCurrentDataVersion());
}

// Each count is the number of values before the fault: "K[2100]" gives 1, and a missing bracket
// after 200 gives 2. The nine-digit version needs 33 bits and gives 0. The last case passes its
// length, 36, so that the string keeps its embedded NUL.
TEST(ContextLineTest, MalformedLinesStopAtTheFirstBadValue) {
    const std::string tail = " F0 P0:[-]";
    const struct {
        std::string line;
        int valuesRead;
    } cases[] = {
        {"   ", 0},
        {" K[2100:200] BR2 PT10 LDE- F0 P0:[-]", 0},
        {"X[2100:200] BR2 PT10 LDE- F0 P0:[-]", 0},
        {"K[zz:200] BR2 PT10 LDE- F0 P0:[-]", 0},
        {"K[100000000:200] BR2 PT10 LDE- F0 P0:[-]", 0},
        {"K[2100] BR2 PT10 LDE- F0 P0:[-]", 1},
        {"K[2100:200 BR2 PT10 LDE- F0 P0:[-]", 2},
        {"K[2100:200] BR PT10 LDE- F0 P0:[-]", 2},
        {"K[2100:200] BR99999999999 PT10 LDE- F0 P0:[-]", 2},
        {"K[2100:200] BR2 PT10", 4},
        {"K[2100:200] BR2 PT10 LDE" + std::string(21, 's') + tail, 4},
        {"K[2100:200] BR2 PT10 LDE- P0:[-]", 5},
        {"K[2100:200] BR2 PT10 LDE- F0", 6},
        {"K[2100:200] BR2 PT10 LDE- F0 P0 [-]", 7},
        {"K[2100:200] BR2 PT10 LDE- F0 P0:[-", 7},
        {"K[2100:200] BR2 PT10 LDE- F0 P0:[]", 7},
        {"K[2100:200] BR2 PT10 LDE- F0 P0:[" + std::string(24, 'd') + "]", 7},
        {std::string("K[2100:200] BR2 PT10 LDE- F0 P0:[\0-]", 36), 7},
    };
    for (const auto& c : cases) {
        const ContextLineResult r = ParseContextLine(c.line);
        EXPECT_FALSE(r.Accepted()) << c.line;
        EXPECT_EQ(r.ValuesRead, c.valuesRead) << c.line;
    }
}

// The script name of 21 characters is not cut to 20 but leaves the default, and the valid document
// name after it is never reached.
TEST(ContextLineTest, ValuesBeforeTheBadOneAreKept) {
    const ContextLineResult r = ParseContextLine("K[2100:200] BR3 PT20 LDE" + std::string(21, 's') + " F4 P5:[doc]");
    EXPECT_EQ(r.ValuesRead, 4);
    EXPECT_EQ(r.Fields.RightAnswer, 3);
    EXPECT_EQ(r.Fields.Points, 20);
    EXPECT_EQ(r.Fields.ScriptName, "-");
    EXPECT_EQ(r.Fields.DocName, "-");
}

}  // namespace
