/*
 * Pins down how rt::SplitPieces and rt::SplitLines treat empty pieces and line ends, with tables
 * of inputs and results.
 */
#include "platform/runtime/text_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pieces = std::vector<std::string>;

// A separator ends a piece: "a#b#" gives two pieces, not three, and "##" gives two empty ones.
TEST(TextPieces, InnerEmptyPiecesStayAFinalOneGoes) {
    const struct {
        const char* text;
        Pieces pieces;
    } cases[] = {
        {"", {}},    {"a", {"a"}},     {"a#b#", {"a", "b"}}, {"a##b", {"a", "", "b"}},
        {"#", {""}}, {"##", {"", ""}}, {"#a", {"", "a"}},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::SplitPieces(c.text, '#'), c.pieces) << c.text;
}

// One CR goes with each end, so "a\r\r\n" keeps its first.
TEST(TextPieces, LinesLoseOnlyTheCrOfTheirEnd) {
    const struct {
        const char* text;
        Pieces lines;
    } cases[] = {
        {"a\r\nb\n", {"a", "b"}}, {"a\r\r\n", {"a\r"}}, {"\r\n\n", {"", ""}}, {"a\rb", {"a\rb"}}, {"x\r", {"x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::SplitLines(c.text), c.lines) << c.text;
}

}  // namespace
