// BMP files through TBitmap: the loader against the writer in tools/bmp, saving, and files
// that lie about themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/runtime/errors.h"
#include "platform/ui/graphics.h"
#include "support/temp_folder.h"
#include "tools/bmp/bmp_writer.h"

namespace ui {
namespace {

using tools::bmp::Colour;
using tools::bmp::IndexedImage;
using tools::bmp::RgbImage;
using tools::bmp::RowOrder;

TColor ToTColor(Colour c) { return RGB(c.Red, c.Green, c.Blue); }

// An indexed picture whose odd width crosses byte boundaries at every depth.
IndexedImage Checker(int bits) {
    IndexedImage image;
    image.Width = 13;
    image.Height = 3;
    size_t colours = size_t(1) << bits;
    // One bit allows only two colours; the deeper pictures stop at five, so their palettes are
    // shorter than the depth allows and the declared colour count matters. Entry 1, for example,
    // is (40, 215, 7).
    for (size_t i = 0; i < std::min<size_t>(colours, 5); ++i) {
        image.Palette.push_back(Colour{uint8_t(40 * i), uint8_t(255 - 40 * i), uint8_t(i * 7)});
    }
    for (int y = 0; y < image.Height; ++y) {
        // Each row starts two entries further on. With five colours row 0 begins 0, 1, 2 and row 1
        // begins 2, 3, 4, so a picture loaded upside down does not match.
        for (int x = 0; x < image.Width; ++x) image.Pixels.push_back(uint8_t((x + 2 * y) % image.Palette.size()));
    }
    return image;
}

// Seven pixels of three bytes make 21 bytes a row, which BMP pads to 24, so the padding is tested
// too. The largest channel value is 4 * 50 = 200, so nothing wraps in a byte.
RgbImage Gradient() {
    RgbImage image;
    image.Width = 7;
    image.Height = 5;
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x)
            image.Pixels.push_back(Colour{uint8_t(x * 30), uint8_t(y * 50), uint8_t(x * y)});
    }
    return image;
}

// A failed ASSERT leaves just this helper, at the first wrong size or pixel; the calling test then
// goes on with its own checks.
void ExpectPixels(const TBitmap& bitmap, const IndexedImage& image) {
    ASSERT_EQ(bitmap.Width(), image.Width);
    ASSERT_EQ(bitmap.Height(), image.Height);
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            Colour c = image.Palette[image.Pixels[size_t(y * image.Width + x)]];
            ASSERT_EQ(bitmap.Canvas()->GetPixel(x, y), ToTColor(c)) << x << "," << y;
        }
    }
}

TEST(BmpFiles, IndexedDepthsLoadInBothRowOrders) {
    for (int bits : {1, 4, 8}) {
        IndexedImage image = Checker(bits);
        for (RowOrder order : {RowOrder::BottomUp, RowOrder::TopDown}) {
            TBitmap bitmap;
            ASSERT_TRUE(bitmap.LoadFromBytes(tools::bmp::EncodeIndexed(image, bits, order))) << bits;
            ExpectPixels(bitmap, image);
            EXPECT_EQ(bitmap.PixelFormat(), bits == 1 ? pf1bit : bits == 4 ? pf4bit : pf8bit);
            // The palette keeps its declared 2 or 5 entries and is not filled up to the 16 or 256
            // that the depth would allow.
            EXPECT_EQ(bitmap.Palette().size(), image.Palette.size());
        }
    }
}

TEST(BmpFiles, EightAndTwentyFourBitFilesSaveBackByteForByte) {
    std::vector<uint8_t> eight = tools::bmp::EncodeIndexed(Checker(8), 8);
    std::vector<uint8_t> twentyFour = tools::bmp::EncodeRgb(Gradient());
    for (const std::vector<uint8_t>* file : {&eight, &twentyFour}) {
        TBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadFromBytes(*file));
        // Equal bytes ask for more than an equal picture: saving has to choose the same header
        // values, palette length, row order and padding as the writer.
        EXPECT_EQ(bitmap.SaveToBytes(), *file);
    }
}

TEST(BmpFiles, SavedFileReloadsThroughThePath) {
    orv_test::TempFolder temp;
    std::filesystem::path folder = temp.Host();
    std::string path = (folder / "PIC.BMP").string();

    TBitmap original;
    ASSERT_TRUE(original.LoadFromBytes(tools::bmp::EncodeRgb(Gradient())));
    // The gradient has (90, 150, 9) at this place, so finding red after the reload proves that the
    // edit was saved and not just the loaded file.
    original.Canvas()->SetPixel(3, 3, clRed);
    ASSERT_TRUE(original.SaveToFile(path));

    TBitmap reloaded;
    ASSERT_TRUE(reloaded.LoadFromFile(path));
    EXPECT_EQ(reloaded.Canvas()->GetPixel(3, 3), clRed);
    EXPECT_EQ(reloaded.Canvas()->GetPixel(6, 4), original.Canvas()->GetPixel(6, 4));

    // Edited indexed pictures take the nearest palette entry when saved.
    TBitmap indexed;
    ASSERT_TRUE(indexed.LoadFromBytes(tools::bmp::EncodeIndexed(Checker(4), 4)));
    // This colour is not in the palette. Entry 0 is (0, 255, 0), one step away in each channel,
    // and that is what the pixel becomes in the file.
    indexed.Canvas()->SetPixel(0, 0, RGB(1, 254, 1));
    ASSERT_TRUE(indexed.SaveToFile(path));
    ASSERT_TRUE(reloaded.LoadFromFile(path));
    EXPECT_EQ(reloaded.PixelFormat(), pf4bit);
    EXPECT_EQ(reloaded.Canvas()->GetPixel(0, 0), RGB(0, 255, 0));

    // A load that fails sets the error and leaves the picture of the last good load in place.
    EXPECT_FALSE(reloaded.LoadFromFile((folder / "MISSING.BMP").string()));
    EXPECT_EQ(rt::GetLastError(), rt::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reloaded.Canvas()->GetPixel(0, 0), RGB(0, 255, 0));
}

TEST(BmpFiles, DeepFormatsAndBitFieldMasks) {
    TBitmap bitmap;
    bitmap.SetSize(2, 1);
    bitmap.Canvas()->SetPixel(0, 0, RGB(255, 128, 7));
    bitmap.Canvas()->SetPixel(1, 0, RGB(8, 16, 248));
    bitmap.SetPixelFormat(pf32bit);
    TBitmap copy;
    ASSERT_TRUE(copy.LoadFromBytes(bitmap.SaveToBytes()));
    EXPECT_EQ(copy.PixelFormat(), pf32bit);
    EXPECT_EQ(copy.Canvas()->GetPixel(0, 0), RGB(255, 128, 7));

    bitmap.SetPixelFormat(pf16bit);  // five bits a channel, widened back to eight
    ASSERT_TRUE(copy.LoadFromBytes(bitmap.SaveToBytes()));
    EXPECT_EQ(copy.PixelFormat(), pf16bit);
    // In five bits 128 becomes 128 >> 3 = 16, and widening gives 16 * 255 / 31 = 131, rounded
    // down; 7 falls to 0. Widening by repeating the top bits would give 132 instead.
    EXPECT_EQ(copy.Canvas()->GetPixel(0, 0), RGB(255, 131, 0));
    EXPECT_EQ(copy.Canvas()->GetPixel(1, 0), RGB(8, 16, 255));

    // A new picture saved at 4 bits makes its palette from its own colours.
    bitmap.SetPixelFormat(pf4bit);
    // The depth is applied to the saved bytes and not to the bitmap's own pixels, so the full
    // (255, 128, 7) is still there after the 16-bit save.
    ASSERT_TRUE(copy.LoadFromBytes(bitmap.SaveToBytes()));
    EXPECT_EQ(copy.Palette().size(), 2u);
    EXPECT_EQ(copy.Canvas()->GetPixel(0, 0), RGB(255, 128, 7));
    EXPECT_EQ(copy.Canvas()->GetPixel(1, 0), RGB(8, 16, 248));

    // A 16-bit file with 5-6-5 masks after its header: one pixel of pure green.
    std::vector<uint8_t> file = tools::bmp::EncodeRgb(RgbImage{1, 1, {{0, 0, 0}}});
    // Cuts the file back to its headers, 14 + 40 bytes, so that the masks and the pixel can be
    // appended by hand.
    file.resize(54);
    // The pixels now start after three masks of four bytes, at 66. The next two lines set 16 bits
    // per pixel and compression 3, bit fields. Writing the low bytes is enough, as the higher ones
    // are zero already.
    file[10] = 54 + 12;
    file[28] = 16;
    file[30] = 3;
    for (uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu}) {
        for (int i = 0; i < 4; ++i) file.push_back(uint8_t(mask >> (8 * i)));
    }
    // 0x07E0 with its low byte first: all six green bits set, red and blue clear. The two zero
    // bytes pad the row to four.
    file.insert(file.end(), {0xE0, 0x07, 0, 0});
    ASSERT_TRUE(copy.LoadFromBytes(file));
    EXPECT_EQ(copy.Canvas()->GetPixel(0, 0), RGB(0, 255, 0));
}

TEST(BmpFiles, IndexPastTheDeclaredPaletteIsBlack) {
    IndexedImage image = Checker(8);  // five entries, indexes 0..4
    std::vector<uint8_t> file = tools::bmp::EncodeIndexed(image, 8);
    file[46] = 2;  // declare two palette entries, leave the offset to the pixels as it was
    TBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromBytes(file));
    EXPECT_EQ(bitmap.Palette().size(), 2u);
    // Pixel (4, 0) has index 4, whose entry (160, 95, 28) is still in the file behind the two
    // declared ones. Black shows that the loader goes by the declared count.
    EXPECT_EQ(bitmap.Canvas()->GetPixel(4, 0), clBlack);
    EXPECT_EQ(bitmap.Canvas()->GetPixel(1, 0), ToTColor(image.Palette[1]));
}

TEST(BmpFiles, HostileHeadersAreRefusedAndChangeNothing) {
    const std::vector<uint8_t> good = tools::bmp::EncodeIndexed(Checker(8), 8);
    // A field is a byte offset and a value written there low byte first, as BMP stores its
    // numbers: 0x4D43 puts 0x43 at offset 0 and 0x4D at offset 1.
    struct Field {
        size_t at;
        int width;  // bytes
        uint32_t value;
    };
    struct Patch {
        const char* what;
        std::vector<Field> fields;
    };
    // Signed fields are given as bit patterns: 0xFFFFFFF0 is a width of -16, and 0x80000000 is a
    // height whose negation does not fit in 32 bits. 30000 by 30000 makes 900 million pixels
    // although each side alone is modest.
    const Patch patches[] = {
        {"not a bitmap", {{0, 2, 0x4D42 + 1}}},
        {"huge width", {{18, 4, 0x7FFFFFFF}}},
        {"huge height", {{22, 4, 0x00100000}}},
        {"most negative height", {{22, 4, 0x80000000}}},
        {"zero width", {{18, 4, 0}}},
        {"negative width", {{18, 4, 0xFFFFFFF0}}},
        {"sides fit, pixel count does not", {{18, 4, 30000}, {22, 4, 30000}}},
        {"no planes", {{26, 2, 0}}},
        {"seven bits", {{28, 2, 7}}},
        {"embedded JPEG", {{30, 4, 4}}},
        {"run-length coded at 24 bits", {{28, 2, 24}, {30, 4, 1}}},
        {"unknown header", {{14, 4, 64}}},
        {"pixels past the end", {{10, 4, 0x00FFFFFF}}},
    };
    for (const Patch& patch : patches) {
        // Each patch starts from a fresh copy of the good file, so a refusal comes from the named
        // fields and not from an earlier patch.
        std::vector<uint8_t> file = good;
        for (const Field& f : patch.fields) {
            for (int i = 0; i < f.width; ++i) file[f.at + size_t(i)] = uint8_t(f.value >> (8 * i));
        }
        TBitmap bitmap;
        // The 1 x 1 size shows whether a refused load touched the bitmap, and clearing the error
        // keeps the previous patch's code from passing the check below.
        bitmap.SetSize(1, 1);
        rt::SetLastError(0);
        EXPECT_FALSE(bitmap.LoadFromBytes(file)) << patch.what;
        EXPECT_EQ(rt::GetLastError(), rt::ERROR_INVALID_DATA) << patch.what;
        EXPECT_EQ(bitmap.Width(), 1) << patch.what;
    }
}

// A run-length coded file: palette black, red, green; compression 1 (8 bits) or 2 (4 bits).
std::vector<uint8_t> RunLengthFile(int bits, int width, int height, const std::vector<uint8_t>& codes) {
    // Encoding a plain picture of the same size first gives matching headers and palette; its
    // pixel rows are then replaced by the codes.
    IndexedImage plain{
        width, height, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}}, std::vector<uint8_t>(size_t(width * height), 0)};
    std::vector<uint8_t> file = tools::bmp::EncodeIndexed(plain, bits);
    // The offset is 14 + 40 + 3 * 4 = 66, so its low byte holds all of it.
    uint32_t offBits = file[10];
    file.resize(offBits);
    file.insert(file.end(), codes.begin(), codes.end());
    file[30] = bits == 8 ? 1 : 2;
    return file;
}

TEST(BmpFiles, RunLengthCodesRunsLiteralsDeltasAndClipping) {
    const TColor red = RGB(255, 0, 0), green = RGB(0, 255, 0);
    const std::vector<uint8_t> codes = {
        2, 1,              // bottom row: two red
        0, 3, 2, 0, 1, 0,  // three literal pixels (the last falls outside) and a pad byte
        0, 0,              // end of line
        0, 2, 1, 0,        // one pixel right
        1, 2,              // one green
        0, 1,              // end of picture
    };
    TBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromBytes(RunLengthFile(8, 4, 2, codes)));
    EXPECT_EQ(bitmap.PixelFormat(), pf8bit);
    // Listed top row first, though the codes begin at the bottom. There the run gives red, red and
    // the literals green, black, with a fifth pixel dropped. In the top row the delta skips x = 0,
    // and pixels that no code reaches stay at entry 0, black.
    const TColor expected[2][4] = {{clBlack, green, clBlack, clBlack}, {red, red, green, clBlack}};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(bitmap.Canvas()->GetPixel(x, y), expected[y][x]) << x << "," << y;
    }

    // At 4 bits a run alternates between the halves of its byte: three pixels of 0x12 are entries
    // 1, 2, 1.
    ASSERT_TRUE(bitmap.LoadFromBytes(RunLengthFile(4, 3, 1, {3, 0x12, 0, 1})));
    EXPECT_EQ(bitmap.Canvas()->GetPixel(0, 0), red);
    EXPECT_EQ(bitmap.Canvas()->GetPixel(1, 0), green);
    EXPECT_EQ(bitmap.Canvas()->GetPixel(2, 0), red);

    // Drops the final 0, 1 pair: codes that run out without an end of picture are refused, even
    // though each code before that is whole.
    std::vector<uint8_t> unterminated(codes.begin(), codes.end() - 2);
    EXPECT_FALSE(bitmap.LoadFromBytes(RunLengthFile(8, 4, 2, unterminated)));
    EXPECT_FALSE(bitmap.LoadFromBytes(RunLengthFile(8, 4, 2, {0, 200, 1, 2})));  // literal past the end
    EXPECT_FALSE(bitmap.LoadFromBytes(RunLengthFile(8, 4, 2, {0, 2, 1})));       // delta cut short
    // Still the 3-wide picture of the 4-bit load, so none of the three refused files replaced it.
    EXPECT_EQ(bitmap.Width(), 3);
}

TEST(BmpFiles, EveryTruncationIsRefused) {
    const std::vector<uint8_t> files[] = {tools::bmp::EncodeIndexed(Checker(1), 1), tools::bmp::EncodeRgb(Gradient())};
    for (const std::vector<uint8_t>& good : files) {
        // Runs from an empty input to one byte short of the whole. The last byte is row padding in
        // both files, so even a file lacking nothing but padding must fail.
        for (size_t length = 0; length < good.size(); ++length) {
            TBitmap bitmap;
            std::vector<uint8_t> cut(good.begin(), good.begin() + long(length));
            EXPECT_FALSE(bitmap.LoadFromBytes(cut)) << length;
        }
    }
}

// Seeded corruption of header, palette and pixel bytes: every load either succeeds or is
// refused, and never reads outside the bytes it was given (the sanitizer build checks).
TEST(BmpFiles, CorruptedFilesNeverReadOutOfBounds) {
    const std::vector<uint8_t> seeds[] = {
        tools::bmp::EncodeIndexed(Checker(8), 8),
        tools::bmp::EncodeIndexed(Checker(4), 4, RowOrder::TopDown),
        tools::bmp::EncodeRgb(Gradient()),
        RunLengthFile(8, 4, 2, {2, 1, 0, 3, 2, 0, 1, 0, 0, 0, 0, 2, 1, 0, 1, 2, 0, 1}),
    };
    // The fixed seed gives the same corruptions on each run, so a failing round can be repeated.
    std::mt19937 random(20261218);
    int loaded = 0;
    for (const std::vector<uint8_t>& seed : seeds) {
        for (int round = 0; round < 500; ++round) {
            std::vector<uint8_t> file = seed;
            int changes = 1 + int(random() % 4);
            for (int i = 0; i < changes; ++i) file[random() % file.size()] = uint8_t(random());
            // About one file in four is also cut, to a length from 0 to one byte less than it had.
            if (random() % 4 == 0) file.resize(random() % file.size());
            // Copied to a buffer of its own size, so any over-read lands outside the allocation.
            std::vector<uint8_t> exact(file);
            TBitmap bitmap;
            if (bitmap.LoadFromBytes(exact)) ++loaded;
        }
    }
    // If none of the 2000 files loaded, the header checks would have stopped them all and the
    // pixel decoding would have gone untested.
    EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace ui
