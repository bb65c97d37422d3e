/*
 * Checks the conversion between cp1252 and UTF-8 both ways: all 256 bytes must survive the round
 * trip, chosen characters must match known sequences, and what has no cp1252 byte must become a
 * question mark.
 */
#include "platform/runtime/text.h"

#include <gtest/gtest.h>

namespace {

TEST(RuntimeTextTest, EveryByteRoundTrips) {
    std::string all;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::string utf8 = rt::Cp1252ToUtf8(all);
    EXPECT_EQ(rt::Utf8ToCp1252(utf8), all);
}

TEST(RuntimeTextTest, KnownCharacters) {
    struct Row {
        unsigned char byte;
        std::string utf8;
    };
    // The five bytes cp1252 leaves undefined, 0x81, 0x8D, 0x8F, 0x90 and 0x9D, map to the control
    // character of the same number; without that they could not round-trip.
    const Row rows[] = {
        {'A', "A"},         {0x80, "\xE2\x82\xAC"}, {0x81, "\xC2\x81"}, {0x8D, "\xC2\x8D"},
        {0x8F, "\xC2\x8F"}, {0x90, "\xC2\x90"},     {0x9D, "\xC2\x9D"}, {0x92, "\xE2\x80\x99"},
        {0x9F, "\xC5\xB8"}, {0xA0, "\xC2\xA0"},     {0xE9, "\xC3\xA9"}, {0xFF, "\xC3\xBF"},
    };
    for (const Row& row : rows) {
        std::string byte(1, static_cast<char>(row.byte));
        EXPECT_EQ(rt::Cp1252ToUtf8(byte), row.utf8) << int(row.byte);
        EXPECT_EQ(rt::Utf8ToCp1252(row.utf8), byte) << int(row.byte);
    }
}

TEST(RuntimeTextTest, CharactersWithoutAByteBecomeQuestionMarks) {
    // The literal is split because a hex escape swallows every hex digit after it, and b is one.
    EXPECT_EQ(rt::Utf8ToCp1252("a\xE4\xB8\xAD"
                               "b"),
              "a?b");                                      // a CJK character
    EXPECT_EQ(rt::Utf8ToCp1252("\xC2\x80"), "?");          // C1 control cp1252 uses
    EXPECT_EQ(rt::Utf8ToCp1252("\xF0\x9F\x98\x80"), "?");  // outside the BMP
    EXPECT_EQ(rt::Utf8ToCp1252("x\xC3"), "x?");            // cut short
    EXPECT_EQ(rt::Utf8ToCp1252("\xC0\xAF"
                               "z"),
              "?z");                                // overlong
    EXPECT_EQ(rt::Utf8ToCp1252("\xFF\xE9"), "??");  // not UTF-8 at all
    EXPECT_EQ(rt::Utf8ToCp1252(""), "");
}

}  // namespace
