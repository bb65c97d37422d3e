/*
 * Checks the BMP and cursor encoders by comparing their bytes with hand-worked layouts, so no
 * decoder is needed. Each test builds a tiny image, encodes it in memory and looks at fixed
 * offsets. Refused input shows up as an empty byte vector, which the file writer must refuse in
 * turn.
 */
#include "tools/bmp/bmp_writer.h"

#include <gtest/gtest.h>

#include "platform/runtime/byte_order.h"

namespace tools::bmp {
namespace {

// Needs four bytes from at onwards: LoadLe32 gets only a pointer and cannot know where b ends.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return rt::LoadLe32(&b[at]); }

TEST(BmpWriter, OneBitFileHasTheExactLayout) {
    IndexedImage image{3, 2, {{0, 0, 0}, {255, 255, 255}}, {1, 0, 1, 0, 1, 0}};
    std::vector<uint8_t> file = EncodeIndexed(image, 1);
    // Three 1-bit pixels fill part of one byte, and each row is padded to 4 bytes. Pixels
    // therefore start at 14 + 40 + 2 * 4 = 62, and the file ends at 62 + 2 * 4 = 70.
    const std::vector<uint8_t> expected = {
        'B',  'M', 70, 0, 0,   0,   0,   0, 0, 0, 62, 0, 0, 0,        // file header
        40,   0,   0,  0, 3,   0,   0,   0, 2, 0, 0,  0, 1, 0, 1, 0,  // size, width, height, planes, bits
        0,    0,   0,  0, 8,   0,   0,   0, 0, 0, 0,  0, 0, 0, 0, 0,  // compression, image size, resolution
        2,    0,   0,  0, 0,   0,   0,   0,                           // colours used, important
        0,    0,   0,  0, 255, 255, 255, 0,                           // palette
        0x40, 0,   0,  0,                                             // bottom row: 0 1 0
        0xA0, 0,   0,  0,                                             // top row: 1 0 1
    };
    EXPECT_EQ(file, expected);
    EXPECT_EQ(EncodeIndexed(image, 1), file);  // deterministic
}

TEST(BmpWriter, TopDownStoresANegativeHeightAndTheRowsInReadingOrder) {
    IndexedImage image{2, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {0, 1, 2, 0}};
    std::vector<uint8_t> file = EncodeIndexed(image, 4, RowOrder::TopDown);
    EXPECT_EQ(int32_t(U32(file, 22)), -2);
    // Taken from the header, so the checks below hold however many palette entries are written.
    size_t pixels = U32(file, 10);
    // The left pixel sits in the high four bits, so 2, 0 packs to 0x20.
    EXPECT_EQ(file[pixels], 0x01);      // first row: 0, 1
    EXPECT_EQ(file[pixels + 4], 0x20);  // second row: 2, 0
    EXPECT_EQ(file.size(), pixels + 8);
}

TEST(BmpWriter, RefusesBadInput) {
    IndexedImage ok{2, 1, {{0, 0, 0}, {9, 9, 9}}, {0, 1}};
    EXPECT_FALSE(EncodeIndexed(ok, 8).empty());
    // Same image as above, so only the depth of 2 can be the reason.
    EXPECT_TRUE(EncodeIndexed(ok, 2).empty());
    EXPECT_TRUE(EncodeIndexed(IndexedImage{2, 1, {{0, 0, 0}}, {0, 1}}, 8).empty());  // index past the palette
    // Three colours, but one bit can index only two.
    EXPECT_TRUE(EncodeIndexed(IndexedImage{2, 1, std::vector<Colour>(3), {0, 1}}, 1).empty());
    EXPECT_TRUE(EncodeIndexed(IndexedImage{2, 1, {}, {0, 0}}, 8).empty());
    // Three pixels wide with only two indices.
    EXPECT_TRUE(EncodeIndexed(IndexedImage{3, 1, {{0, 0, 0}}, {0, 0}}, 8).empty());
    EXPECT_TRUE(EncodeRgb(RgbImage{0, 1, {}}).empty());
    // The pixel count matches the width, leaving the side limit as the only ground for refusal.
    EXPECT_TRUE(EncodeRgb(RgbImage{MaxSide + 1, 1, std::vector<Colour>(size_t(MaxSide) + 1)}).empty());
    // Columns run from 0 to 1, so a hot spot at x = 2 is just outside.
    EXPECT_TRUE(EncodeCursor(RgbImage{2, 2, std::vector<Colour>(4)}, {}, 2, 0).empty());
    EXPECT_FALSE(WriteFile("/nonexistent-folder/x.bmp", EncodeIndexed(ok, 8)));
    EXPECT_FALSE(WriteFile("/tmp/orv_gfx_empty.bmp", {}));
}

TEST(BmpWriter, TwentyFourBitRowsArePaddedBgr) {
    RgbImage image{1, 1, {{10, 20, 30}}};
    std::vector<uint8_t> file = EncodeRgb(image);
    ASSERT_EQ(file.size(), 54u + 4u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.end()), (std::vector<uint8_t>{30, 20, 10, 0}));
}

TEST(BmpWriter, CursorCarriesHotSpotAndMask) {
    RgbImage image{2, 1, {{1, 1, 1}, {255, 0, 255}}};
    std::vector<uint8_t> file = EncodeCursor(image, {255, 0, 255}, 1, 0);
    // 6 + 16 bytes of cursor headers, a 40-byte info header, two 4-byte pixels, and one mask row
    // padded to 4 bytes.
    ASSERT_EQ(file.size(), 22u + 40u + 8u + 4u);
    EXPECT_EQ(file[2], 2);              // a cursor
    EXPECT_EQ(file[10], 1);             // hot spot x
    EXPECT_EQ(U32(file, 22 + 8), 2u);   // colour and mask rows counted together
    EXPECT_EQ(file[22 + 40 + 3], 255);  // first pixel opaque
    EXPECT_EQ(file[22 + 40 + 7], 0);    // second pixel clear
    // The mask's top bit is the first pixel; a set bit marks a clear pixel.
    EXPECT_EQ(file[22 + 48], 0x40);     // its mask bit
}

}  // namespace
}  // namespace tools::bmp
