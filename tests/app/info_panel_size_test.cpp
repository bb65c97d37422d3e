/*
 * Checks the panel size computed from the extents of its text lines, a given width (0 for none)
 * and a margin of 20, through one table of cases.
 */
#include "app/info_panel_size.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<ui::TLineExtent>;

// Lines 13 pixels high, a margin of 20 (five times the text's left of 4).
TEST(InfoPanelSize, FromTheDrawnLines) {
    struct Case {
        const char* name;
        Lines lines;
        int width;
        InfoPanelSize expected;
    };
    // With no given width the widest line plus the margin sets it: 240 + 20 = 260. A given 320
    // leaves room for 300, so 300 fits, 500 wraps once and 700 twice, each wrap adding 13: 30, 43,
    // 56. Width 10 is under the margin, and both lines wrap: 46 + 26 = 72.
    const Case cases[] = {
        {"one line widens the panel to it and the margin", {{150, 13}}, 0, {170, 30}},
        {"the widest of three lines sets the width", {{100, 13}, {240, 13}, {180, 13}}, 0, {260, 61}},
        {"the tallest line sets the pitch", {{100, 13}, {100, 20}}, 0, {120, 70}},
        {"a given width keeps a narrow line on one row", {{150, 13}}, 430, {430, 30}},
        {"a line over the room wraps once", {{500, 13}}, 320, {320, 43}},
        {"a line over twice the room wraps twice", {{700, 13}}, 320, {320, 56}},
        {"a line of exactly the room does not wrap", {{300, 13}}, 320, {320, 30}},
        {"no room at all counts one wrap per line", {{50, 13}, {60, 13}}, 10, {10, 72}},
        {"an empty line counts with the font's height", {{0, 13}, {80, 13}}, 0, {100, 46}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InfoPanelSize size = InfoPanelSizeFor(c.lines, c.width, 20);
        EXPECT_EQ(size.Width, c.expected.Width);
        EXPECT_EQ(size.Height, c.expected.Height);
    }
}

}  // namespace
