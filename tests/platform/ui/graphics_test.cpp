/*
 * Tests colours, fonts, canvases, bitmaps and pictures, largely by painting small bitmaps and
 * comparing all their pixels. Paint turns a row-by-row list into a bitmap and PixelsOf turns it
 * back; Pattern supplies lists whose values all differ. ExpectedCopy is a slow, plain model of
 * CopyRect that the real copy is held against, and MaskThenPicture does the same for
 * CopyRectMasked with two ordinary copies. Other copy tests use lists written out by hand. The
 * CanvasText tests run on the application fixture, as they measure and draw real text.
 */
#include "platform/ui/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "ui_test_support.h"

namespace ui {
namespace {

// A bitmap filled row by row from a list of colours (width * height entries).
void Paint(TBitmap& bitmap, int width, int height, const std::vector<TColor>& pixels) {
    // The size comes first because pixels can only be set inside the bitmap. The list must hold at
    // least width * height colours, or the index below runs past its end.
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) bitmap.Canvas()->SetPixel(x, y, pixels[size_t(y * width + x)]);
    }
}

std::vector<TColor> PixelsOf(const TBitmap& bitmap) {
    std::vector<TColor> out;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) out.push_back(bitmap.Canvas()->GetPixel(x, y));
    }
    return out;
}

TEST(Colours, RgbOrderAndSystemColours) {
    EXPECT_EQ(clRed, RGB(255, 0, 0));
    EXPECT_EQ(clBlue, RGB(0, 0, 255));
    EXPECT_EQ(GetRValue(clNavy), 0);
    EXPECT_EQ(GetBValue(clNavy), 0x80);
    // System colours stand for an entry that ColorToRGB looks up; an ordinary colour such as
    // clYellow passes through unchanged.
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
    EXPECT_EQ(ColorToRGB(clYellow), clYellow);
}

TEST(Fonts, StylesAndPixelHeight) {
    TFontStyles styles{fsBold, fsStrikeOut};
    // Bold is bit 0 and strike-out bit 3, so 1 + 8 = 9. Taking bold out and putting italic in, bit
    // 1, leaves 2 + 8 = 0x0A.
    EXPECT_EQ(styles.Bits(), 9u);
    EXPECT_TRUE(styles.Contains(fsStrikeOut));
    EXPECT_FALSE(styles.Contains(fsItalic));
    styles >> fsBold << fsItalic;
    EXPECT_EQ(styles, TFontStyles::FromBits(0x0A));

    TFont font;
    // Points become pixels as size * 96 / 72, rounded: 8 gives 10.67 and so 11, while 24 gives
    // exactly 32.
    EXPECT_EQ(font.PixelHeight(), 11);  // 8 points at 96 pixels per inch
    font.Size = 24;
    EXPECT_EQ(font.PixelHeight(), 32);
    // A negative Height states the pixel height directly and replaces what Size had set.
    font.Height = -16;
    EXPECT_EQ(font.PixelHeight(), 16);
}

struct RasterCase {
    TCopyMode mode;
    TColor dest;
    TColor source;
    TColor expected;
};

TEST(CanvasCopy, RasterOperationsAreBitwiseOnEachChannel) {
    // Worked bytewise, 0x123456 AND 0xF0F00F is 0x12 & 0xF0 = 0x10, 0x34 & 0xF0 = 0x30 and 0x56 &
    // 0x0F = 0x06. The rows with black and white are the two facts that masking relies on: AND
    // with black clears, and OR onto black gives the source.
    const RasterCase cases[] = {
        {SRCCOPY, 0x123456, 0xABCDEF, 0xABCDEF},  {SRCAND, 0x123456, 0xF0F00F, 0x103006},
        {SRCAND, 0xFFFFFF, 0x000000, 0x000000},   {SRCPAINT, 0x123456, 0x0F000F, 0x1F345F},
        {SRCPAINT, 0x000000, 0xABCDEF, 0xABCDEF},
    };
    for (const RasterCase& c : cases) {
        TBitmap dest, source;
        Paint(dest, 1, 1, {c.dest});
        Paint(source, 1, 1, {c.source});
        // The mode is set on the destination canvas, which does the combining; the source canvas
        // is just read.
        dest.Canvas()->CopyMode = c.mode;
        dest.Canvas()->CopyRect(Rect(0, 0, 1, 1), source.Canvas(), Rect(0, 0, 1, 1));
        EXPECT_EQ(dest.Canvas()->GetPixel(0, 0), c.expected) << std::hex << c.mode;
    }
}

TEST(CanvasCopy, MaskThenPictureShowsTheSpriteOverTheBackground) {
    const TColor a = 0x123456, b = 0x654321, sprite = 0x00C0FF;
    TBitmap scene, mask, picture;
    Paint(scene, 3, 2, {a, b, a, b, a, b});
    // The mask is black where the sprite is; the picture black everywhere else.
    Paint(mask, 3, 2, {clWhite, clBlack, clWhite, clBlack, clBlack, clWhite});
    Paint(picture, 3, 2, {clBlack, sprite, clBlack, sprite, sprite, clBlack});

    // AND keeps the scene under white and cuts black holes where the sprite goes. OR then fills
    // the holes and, as the picture is black elsewhere, changes nothing around them. In the
    // reverse order the black parts of the mask would wipe the sprite out again.
    scene.Canvas()->CopyMode = SRCAND;
    scene.Canvas()->CopyRect(Rect(0, 0, 3, 2), mask.Canvas(), Rect(0, 0, 3, 2));
    scene.Canvas()->CopyMode = SRCPAINT;
    scene.Canvas()->CopyRect(Rect(0, 0, 3, 2), picture.Canvas(), Rect(0, 0, 3, 2));

    EXPECT_EQ(PixelsOf(scene), (std::vector<TColor>{a, sprite, a, sprite, sprite, b}));
}

TEST(CanvasCopy, ClipsBothSidesAndLeavesUncoveredPixels) {
    TBitmap dest, source;
    Paint(dest, 3, 3, std::vector<TColor>(9, clWhite));
    Paint(source, 2, 2, {0x000001, 0x000002, 0x000003, 0x000004});

    // Destination hangs over the top-left corner; the source rectangle runs past its bitmap.
    dest.Canvas()->CopyRect(Rect(-1, -1, 2, 2), source.Canvas(), Rect(0, 0, 3, 3));

    // Destination (0, 0) is one pixel into the rectangle and takes source (1, 1), which is 4. Its
    // neighbours would need source column or row 2, which the 2 x 2 bitmap does not have, so they
    // stay white.
    EXPECT_EQ(PixelsOf(dest), (std::vector<TColor>{0x000004, clWhite, clWhite,  //
                                                   clWhite, clWhite, clWhite,   //
                                                   clWhite, clWhite, clWhite}));

    // Now the rectangle hangs over the bottom-right corner: (2, 2) takes source (0, 0), and the
    // rest is off the bitmap.
    dest.Canvas()->CopyRect(Rect(2, 2, 10, 10), source.Canvas(), Rect(0, 0, 8, 8));
    EXPECT_EQ(dest.Canvas()->GetPixel(2, 2), 0x000001);
    EXPECT_EQ(dest.Canvas()->GetPixel(-1, 0), CLR_INVALID);
    EXPECT_EQ(dest.Canvas()->GetPixel(3, 0), CLR_INVALID);
}

TEST(CanvasCopy, ScalesNearestNeighbourAndMirrors) {
    TBitmap source;
    Paint(source, 2, 2, {0x000001, 0x000002, 0x000003, 0x000004});

    TBitmap up;
    up.SetSize(4, 4);
    up.Canvas()->StretchDraw(Rect(0, 0, 4, 4), &source);
    // Destination x reads source x * 2 / 4, that is 0, 0, 1, 1, and rows go the same way, so each
    // source pixel fills a 2 x 2 block.
    EXPECT_EQ(PixelsOf(up), (std::vector<TColor>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));

    TBitmap down;
    down.SetSize(1, 1);
    down.Canvas()->CopyRect(Rect(0, 0, 1, 1), up.Canvas(), Rect(0, 0, 4, 4));
    // Sixteen pixels shrink to the first of them; nothing is averaged.
    EXPECT_EQ(down.Canvas()->GetPixel(0, 0), 1);

    TBitmap mirrored;
    mirrored.SetSize(2, 2);
    // Left 2 and right 0 cover the same two columns as 0 to 2, but the reversed order mirrors the
    // picture.
    mirrored.Canvas()->CopyRect(Rect(2, 0, 0, 2), source.Canvas(), Rect(0, 0, 2, 2));
    EXPECT_EQ(PixelsOf(mirrored), (std::vector<TColor>{2, 1, 4, 3}));
}

TEST(CanvasCopy, OverlappingCopyWithinOneBitmapReadsTheOriginal) {
    TBitmap bitmap;
    Paint(bitmap, 4, 1, {1, 2, 3, 4});
    // Copying in place from left to right would read pixels already overwritten and give 1, 1, 1,
    // 1.
    bitmap.Canvas()->CopyRect(Rect(1, 0, 4, 1), bitmap.Canvas(), Rect(0, 0, 3, 1));
    EXPECT_EQ(PixelsOf(bitmap), (std::vector<TColor>{1, 1, 2, 3}));
}

TEST(CanvasCopy, OverlappingCopiesWithinOneBitmapReadTheOriginalInEveryDirection) {
    // Distinct bits per pixel: an OR shows exactly which pixels were read.
    const std::vector<TColor> line = {1, 2, 4, 8, 16};
    // For "or forward" the results are 2 | 1 = 3, 4 | 2 = 6, 8 | 4 = 12 and 16 | 8 = 24. A copy
    // that read its own output would give 3, 7, 15, 31. For "and forward" the bits differ in each
    // pair, so the result is 0.
    struct Case {
        const char* name;
        bool vertical;
        TCopyMode mode;
        TRect dest;
        TRect source;
        std::vector<TColor> expected;
    } cases[] = {
        {"copy forward", false, SRCCOPY, Rect(1, 0, 5, 1), Rect(0, 0, 4, 1), {1, 1, 2, 4, 8}},
        {"copy backward", false, SRCCOPY, Rect(0, 0, 4, 1), Rect(1, 0, 5, 1), {2, 4, 8, 16, 16}},
        {"or forward", false, SRCPAINT, Rect(1, 0, 5, 1), Rect(0, 0, 4, 1), {1, 3, 6, 12, 24}},
        {"or backward", false, SRCPAINT, Rect(0, 0, 4, 1), Rect(1, 0, 5, 1), {3, 6, 12, 24, 16}},
        {"and forward", false, SRCAND, Rect(2, 0, 5, 1), Rect(0, 0, 3, 1), {1, 2, 0, 0, 0}},
        {"copy down", true, SRCCOPY, Rect(0, 1, 1, 5), Rect(0, 0, 1, 4), {1, 1, 2, 4, 8}},
        {"copy up", true, SRCCOPY, Rect(0, 0, 1, 4), Rect(0, 1, 1, 5), {2, 4, 8, 16, 16}},
        {"or down", true, SRCPAINT, Rect(0, 1, 1, 5), Rect(0, 0, 1, 4), {1, 3, 6, 12, 24}},
        {"or up", true, SRCPAINT, Rect(0, 0, 1, 4), Rect(0, 1, 1, 5), {3, 6, 12, 24, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap;
        // The same five values stand in a column or in a row, so a vertical case has the same
        // result as its horizontal twin.
        if (c.vertical) {
            Paint(bitmap, 1, 5, line);
        } else {
            Paint(bitmap, 5, 1, line);
        }
        bitmap.Canvas()->CopyMode = c.mode;
        bitmap.Canvas()->CopyRect(c.dest, bitmap.Canvas(), c.source);
        EXPECT_EQ(PixelsOf(bitmap), c.expected);
    }
}

// What a copy means pixel by pixel: each destination pixel inside the target whose
// nearest-neighbour source pixel lies inside the source takes the source pixel, or the
// destination AND or OR it. Reads the source as it was before the copy.
std::vector<TColor> ExpectedCopy(const TBitmap& target, const std::vector<TColor>& source, int sourceWidth,
                                 int sourceHeight, const TRect& d, const TRect& s, TCopyMode mode) {
    // Starts from the target's present pixels, so whatever the loops skip keeps its value, as in a
    // real copy.
    std::vector<TColor> out = PixelsOf(target);
    // Maps i, counted from the lower edge of the destination, to a source position, rounding down.
    // If just one of the two ranges is reversed, it counts back from the far end: destination 7 to
    // 0 and source 0 to 7 turn i = 0 into 7 - 1 - 0 = 6. If both are reversed, the two cancel out.
    auto sourceAt = [](int i, int d0, int d1, int s0, int s1) {
        const int dl = d1 - d0, sl = s1 - s0;
        const int u = i * std::abs(sl) / std::abs(dl);
        return ((dl < 0) != (sl < 0)) ? std::max(s0, s1) - 1 - u : std::min(s0, s1) + u;
    };
    // A rectangle with no width or height copies nothing, and leaving here also keeps sourceAt
    // from dividing by zero.
    if (d.Width() == 0 || d.Height() == 0 || s.Width() == 0 || s.Height() == 0) return out;
    for (int y = 0; y < target.Height(); ++y) {
        for (int x = 0; x < target.Width(); ++x) {
            // The smaller edge belongs to the rectangle and the larger one does not, whichever of
            // them was given as the left.
            if (x < std::min(d.Left, d.Right) || x >= std::max(d.Left, d.Right)) continue;
            if (y < std::min(d.Top, d.Bottom) || y >= std::max(d.Top, d.Bottom)) continue;
            const int sx = sourceAt(x - std::min(d.Left, d.Right), d.Left, d.Right, s.Left, s.Right);
            const int sy = sourceAt(y - std::min(d.Top, d.Bottom), d.Top, d.Bottom, s.Top, s.Bottom);
            // A source position outside the bitmap leaves the destination pixel alone instead of
            // giving black or the nearest edge.
            if (sx < 0 || sy < 0 || sx >= sourceWidth || sy >= sourceHeight) continue;
            const TColor from = source[size_t(sy * sourceWidth + sx)];
            TColor& to = out[size_t(y * target.Width() + x)];
            to = mode == SRCAND ? (to & from) : mode == SRCPAINT ? (to | from) : from;
        }
    }
    return out;
}

// The seeds used are odd, so the products stay distinct in their low 24 bits and no two pixels of
// one pattern are equal. A copy that is off by one pixel therefore shows.
std::vector<TColor> Pattern(int width, int height, uint32_t seed) {
    std::vector<TColor> pixels;
    for (int i = 0; i < width * height; ++i) pixels.push_back(TColor((uint32_t(i + 1) * seed) & 0xFFFFFFu));
    return pixels;
}

TEST(CanvasCopy, EveryShapeOfCopyMatchesItsPixelByPixelMeaning) {
    // The target is 13 x 9 and the other bitmap 11 x 7. "source past its bitmap", for instance,
    // asks for columns 5 to 13, of which 5 to 10 exist, so the right part of the destination must
    // stay unchanged.
    struct Case {
        const char* name;
        TRect dest;
        TRect source;
        bool sameBitmap;
    } cases[] = {
        {"odd width inside", Rect(1, 1, 8, 6), Rect(0, 0, 7, 5), false},
        {"odd width at odd offset", Rect(3, 2, 12, 9), Rect(1, 1, 10, 8), false},
        {"one column", Rect(5, 0, 6, 9), Rect(2, 0, 3, 9), false},
        {"over the top-left corner", Rect(-3, -2, 6, 4), Rect(0, 0, 9, 6), false},
        {"source past its bitmap", Rect(4, 3, 13, 9), Rect(5, 3, 14, 9), false},
        {"source before its bitmap", Rect(0, 0, 7, 5), Rect(-2, -1, 5, 4), false},
        {"past every edge", Rect(-20, -20, 40, 40), Rect(-20, -20, 40, 40), false},
        {"scaled up, odd", Rect(0, 0, 13, 9), Rect(2, 1, 5, 4), false},
        {"scaled down", Rect(1, 1, 6, 4), Rect(0, 0, 11, 7), false},
        {"mirrored across", Rect(9, 0, 2, 5), Rect(0, 0, 7, 5), false},
        {"mirrored down and scaled", Rect(0, 8, 13, 0), Rect(0, 0, 5, 7), false},
        {"empty", Rect(2, 2, 2, 6), Rect(0, 0, 3, 3), false},
        {"one bitmap down and right", Rect(1, 1, 12, 8), Rect(0, 0, 11, 7), true},
        {"one bitmap up and left", Rect(0, 0, 11, 7), Rect(2, 1, 13, 8), true},
        {"one bitmap right, same rows", Rect(3, 0, 13, 9), Rect(0, 0, 10, 9), true},
        {"one bitmap left, same rows", Rect(0, 2, 9, 7), Rect(3, 2, 12, 7), true},
        {"one bitmap up, down-left source", Rect(4, 0, 11, 6), Rect(1, 3, 8, 9), true},
        {"one bitmap scaled onto itself", Rect(0, 0, 13, 9), Rect(2, 2, 8, 6), true},
        {"one bitmap mirrored onto itself", Rect(11, 0, 0, 9), Rect(0, 0, 11, 9), true},
    };
    const TCopyMode modes[] = {SRCCOPY, SRCAND, SRCPAINT};
    for (const Case& c : cases) {
        for (TCopyMode mode : modes) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            TBitmap target, other;
            Paint(target, 13, 9, Pattern(13, 9, 0x2A5C3Bu));
            Paint(other, 11, 7, Pattern(11, 7, 0x7193F5u));
            const TBitmap& source = c.sameBitmap ? target : other;
            // Taken before the copy, because with sameBitmap the source is the target and gets
            // overwritten.
            const std::vector<TColor> before = PixelsOf(source);
            const std::vector<TColor> expected =
                ExpectedCopy(target, before, source.Width(), source.Height(), c.dest, c.source, mode);
            target.Canvas()->CopyMode = mode;
            target.Canvas()->CopyRect(c.dest, source.Canvas(), c.source);
            EXPECT_EQ(PixelsOf(target), expected);
        }
    }
}

TEST(CanvasCopy, RectanglesAtTheEndsOfTheIntegerRangeAreClipped) {
    // A width from kMin to kMax is 2^32 - 1 and does not fit in an int, so lengths worked out in
    // int would overflow. ExpectedCopy counts in int and cannot serve as the model here; the
    // results are written out instead.
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    TBitmap scene, source;
    Paint(scene, 4, 2, std::vector<TColor>(8, clWhite));
    Paint(source, 2, 1, {0x000001, 0x000002});
    // Scaled across the whole range: every visible pixel reads the source's first column.
    scene.Canvas()->CopyRect(Rect(kMin, 0, kMax, 1), source.Canvas(), Rect(0, 0, 1, 1));
    EXPECT_EQ(PixelsOf(scene), (std::vector<TColor>{1, 1, 1, 1, clWhite, clWhite, clWhite, clWhite}));
    // A source as wide as the range onto the range less one: nearly one to one.
    scene.Canvas()->CopyRect(Rect(kMin, 1, kMax - 1, 2), source.Canvas(), Rect(kMin, 0, kMax, 1));
    // In the second row x = 0 is 2^31 into the destination and lands 2^31 into the source, on
    // column 0; x = 1 lands on column 1. Columns 2 and 3 do not exist in the source, so those
    // pixels stay white.
    EXPECT_EQ(PixelsOf(scene), (std::vector<TColor>{1, 1, 1, 1, 1, 2, clWhite, clWhite}));
    // Mirrored across the whole range: the visible part reads the source's first column.
    scene.Canvas()->CopyRect(Rect(kMax, 0, kMin, 2), source.Canvas(), Rect(0, 0, 2, 1));
    // At x = 0 the step is 2^31 * 2 / (2^32 - 1), rounded down to 1, and the mirror counts back
    // from the end: 2 - 1 - 1 = column 0.
    EXPECT_EQ(PixelsOf(scene), std::vector<TColor>(8, 1));
}

TEST(CanvasCopy, ReportsTheChangedAreaOnly) {
    TBitmap scene, picture;
    scene.SetSize(20, 10);
    Paint(picture, 5, 3, Pattern(5, 3, 0x010101u));
    std::vector<TRect> areas;
    int whole = 0;
    // The listeners are set after SetSize, so that just the drawing calls below are counted.
    scene.OnAreaChange = [&](const TRect& area) { areas.push_back(area); };
    scene.OnChange = [&] { ++whole; };

    scene.Canvas()->Draw(17, -1, &picture);                                            // clipped
    scene.Canvas()->CopyRect(Rect(30, 0, 35, 3), picture.Canvas(), Rect(0, 0, 5, 3));  // outside
    scene.Canvas()->FillRect(Rect(2, 3, 4, 5));
    // The 5 x 3 picture at (17, -1) covers columns 17 to 21 and rows -1 to 1, of which 17 to 19
    // and 0 to 1 are inside. The copy that falls wholly outside makes no report.
    EXPECT_EQ(areas, (std::vector<TRect>{Rect(17, 0, 20, 2), Rect(2, 3, 4, 5)}));
    EXPECT_EQ(whole, 0);

    scene.OnAreaChange = nullptr;  // without a listener for areas, the whole bitmap changed
    scene.Canvas()->Draw(0, 0, &picture);
    EXPECT_EQ(whole, 1);
}

TEST(CanvasCopy, DrawUsesTheCopyMode) {
    TBitmap scene, picture;
    Paint(scene, 2, 1, {0x0000F0, 0x0000F0});
    Paint(picture, 1, 1, {0x00000F});
    scene.Canvas()->CopyMode = SRCPAINT;
    scene.Canvas()->Draw(1, 0, &picture);
    // 0xF0 | 0x0F = 0xFF at x = 1; a plain copy would have left 0x0F there.
    EXPECT_EQ(PixelsOf(scene), (std::vector<TColor>{0x0000F0, 0x0000FF}));
}

// The masked copy as two copies, its reference: the mask ANDed in, then the picture ORed over it.
void MaskThenPicture(TBitmap& target, const TRect& dest, const TCanvas* mask, const TCanvas* picture,
                     const TRect& source) {
    // Sets the mode for both steps, so the target's earlier mode does not matter, and leaves it at
    // SRCPAINT. CopyRectMasked, by contrast, hands back the mode it found.
    target.Canvas()->CopyMode = SRCAND;
    target.Canvas()->CopyRect(dest, mask, source);
    target.Canvas()->CopyMode = SRCPAINT;
    target.Canvas()->CopyRect(dest, picture, source);
}

TEST(CanvasCopy, MaskedCopyGivesThePixelsAndReportsOfMaskThenPicture) {
    // The target is 21 x 11: rows wider than one eight-pixel step, with a tail.
    struct Case {
        const char* name;
        TRect dest;
        TRect source;
        // One pass needs mask and picture to cover the same visible part. In the "clipped alike"
        // case 9 x 7 pixels of the destination are on the target, and the 9 x 7 mask and the 9 x 9
        // picture both cover them. With a 6 x 5 mask and a 13 x 8 picture the parts differ, so two
        // copies run. Scaling and mirroring also take two, but reversing both rectangles is no
        // mirroring and takes one.
        int maskWidth, maskHeight;
        int pictureWidth, pictureHeight;
        int reports;  // 1: drawn in one pass; 2: the two copies; 0: nothing to draw
    } cases[] = {
        {"inside", Rect(2, 1, 15, 9), Rect(0, 0, 13, 8), 13, 8, 13, 8, 1},
        {"over the left edge", Rect(-5, 2, 8, 10), Rect(0, 0, 13, 8), 13, 8, 13, 8, 1},
        {"over the top edge", Rect(3, -6, 16, 2), Rect(0, 0, 13, 8), 13, 8, 13, 8, 1},
        {"over the right edge", Rect(12, 2, 25, 10), Rect(0, 0, 13, 8), 13, 8, 13, 8, 1},
        {"over the bottom edge", Rect(3, 7, 16, 15), Rect(0, 0, 13, 8), 13, 8, 13, 8, 1},
        {"over every edge", Rect(-4, -3, 26, 14), Rect(0, 0, 30, 17), 30, 17, 30, 17, 1},
        {"wholly left", Rect(-13, 2, 0, 10), Rect(0, 0, 13, 8), 13, 8, 13, 8, 0},
        {"wholly right", Rect(21, 2, 34, 10), Rect(0, 0, 13, 8), 13, 8, 13, 8, 0},
        {"wholly above", Rect(3, -8, 16, 0), Rect(0, 0, 13, 8), 13, 8, 13, 8, 0},
        {"wholly below", Rect(3, 11, 16, 19), Rect(0, 0, 13, 8), 13, 8, 13, 8, 0},
        {"empty", Rect(3, 3, 3, 9), Rect(0, 0, 0, 6), 13, 8, 13, 8, 0},
        {"both extents reversed", Rect(15, 9, 2, 1), Rect(13, 8, 0, 0), 13, 8, 13, 8, 1},
        {"source rectangle past both bitmaps", Rect(1, 1, 14, 9), Rect(4, 3, 17, 11), 13, 8, 13, 8, 1},
        {"source rectangle before both bitmaps", Rect(1, 1, 14, 9), Rect(-3, -2, 10, 6), 13, 8, 13, 8, 1},
        {"mask larger than the rectangle", Rect(2, 1, 11, 6), Rect(0, 0, 9, 5), 13, 8, 9, 5, 1},
        {"mask smaller than the rectangle", Rect(2, 1, 15, 9), Rect(0, 0, 13, 8), 6, 5, 13, 8, 2},
        {"picture smaller than the rectangle", Rect(2, 1, 15, 9), Rect(0, 0, 13, 8), 13, 8, 10, 3, 2},
        {"mask short, picture narrow", Rect(-2, 1, 11, 9), Rect(0, 0, 13, 8), 13, 4, 7, 8, 2},
        {"mask and picture apart but clipped alike", Rect(12, 4, 25, 12), Rect(0, 0, 13, 8), 9, 7, 9, 9, 1},
        {"scaled", Rect(0, 0, 20, 10), Rect(0, 0, 10, 5), 10, 5, 10, 5, 2},
        {"mirrored", Rect(13, 0, 0, 8), Rect(0, 0, 13, 8), 13, 8, 13, 8, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap mask, picture, twice, once;
        Paint(mask, c.maskWidth, c.maskHeight, Pattern(c.maskWidth, c.maskHeight, 0x5D3A97u));
        Paint(picture, c.pictureWidth, c.pictureHeight, Pattern(c.pictureWidth, c.pictureHeight, 0x1C6B2Fu));
        // Both targets start with the same pattern, so a difference at the end can come from the
        // copying alone.
        Paint(twice, 21, 11, Pattern(21, 11, 0x2A5C3Bu));
        Paint(once, 21, 11, Pattern(21, 11, 0x2A5C3Bu));
        std::vector<TRect> twiceAreas, onceAreas;
        twice.OnAreaChange = [&](const TRect& area) { twiceAreas.push_back(area); };
        once.OnAreaChange = [&](const TRect& area) { onceAreas.push_back(area); };

        MaskThenPicture(twice, c.dest, mask.Canvas(), picture.Canvas(), c.source);
        once.Canvas()->CopyRectMasked(c.dest, mask.Canvas(), picture.Canvas(), c.source);

        EXPECT_EQ(PixelsOf(once), PixelsOf(twice));
        // The canvas still has its own mode, even in the cases that fall back on an AND and an OR
        // copy.
        EXPECT_EQ(once.Canvas()->CopyMode, SRCCOPY);
        // An ASSERT, because the first report is read below and must exist.
        ASSERT_EQ(int(onceAreas.size()), c.reports);
        if (c.reports == 1) {
            // The reference reports each of its two copies. The single report must name the same
            // area as both, or a listener would repaint too little or too much.
            ASSERT_EQ(twiceAreas.size(), 2u);
            EXPECT_EQ(onceAreas[0], twiceAreas[0]);
            EXPECT_EQ(onceAreas[0], twiceAreas[1]);
        } else {
            // With no reports both lists are empty; with two, the areas must agree in their order
            // as well.
            EXPECT_EQ(onceAreas, twiceAreas);
        }
    }
}

TEST(CanvasCopy, MaskedCopyWithoutMaskOrFromItsOwnBitmapIsTheTwoCopies) {
    const TRect dest = Rect(3, 2, 16, 10), source = Rect(0, 0, 13, 8);
    TBitmap picture, twice, once;
    Paint(picture, 13, 8, Pattern(13, 8, 0x1C6B2Fu));
    for (const bool ownBitmap : {false, true}) {
        SCOPED_TRACE(ownBitmap ? "the target as its own mask" : "no mask");
        Paint(twice, 21, 11, Pattern(21, 11, 0x2A5C3Bu));
        Paint(once, 21, 11, Pattern(21, 11, 0x2A5C3Bu));
        // With the target as its own mask, source and destination overlap, shifted by (3, 2). A
        // single pass would read mask pixels that it had already changed, so the outcome has to
        // match the two separate copies.
        MaskThenPicture(twice, dest, ownBitmap ? twice.Canvas() : nullptr, picture.Canvas(), source);
        once.Canvas()->CopyMode = SRCCOPY;
        once.Canvas()->CopyRectMasked(dest, ownBitmap ? once.Canvas() : nullptr, picture.Canvas(), source);
        EXPECT_EQ(PixelsOf(once), PixelsOf(twice));
        EXPECT_EQ(once.Canvas()->CopyMode, SRCCOPY);
    }
}

TEST(BitmapSize, KeepsTopLeftContentAndFillsNewAreaWhite) {
    TBitmap bitmap;
    Paint(bitmap, 2, 2, {1, 2, 3, 4});
    // Widening has to move the second row, not just add room at the end: keeping the old order of
    // pixels would put 3 at the end of the first row.
    bitmap.SetWidth(3);
    EXPECT_EQ(PixelsOf(bitmap), (std::vector<TColor>{1, 2, clWhite, 3, 4, clWhite}));
    bitmap.SetHeight(1);
    EXPECT_EQ(PixelsOf(bitmap), (std::vector<TColor>{1, 2, clWhite}));
    // A negative side makes the bitmap empty, and then not even (0, 0) is a valid position.
    bitmap.SetSize(-5, 4);
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Canvas()->GetPixel(0, 0), CLR_INVALID);
}

TEST(CanvasFill, FillsInsideTheBitmapWithTheBrush) {
    TBitmap bitmap;
    Paint(bitmap, 3, 1, {1, 2, 3});
    bitmap.Canvas()->Brush.Color = clBtnFace;
    // The rectangle reaches past the left, top and bottom edges; columns 0 and 1 of the only row
    // are inside. The system colour is stored as its RGB value.
    bitmap.Canvas()->FillRect(Rect(-4, -4, 2, 9));
    EXPECT_EQ(PixelsOf(bitmap), (std::vector<TColor>{ColorToRGB(clBtnFace), ColorToRGB(clBtnFace), 3}));
    bitmap.Canvas()->Brush.Style = bsClear;
    // Set after the style on purpose of the check: giving the brush a colour must not make a clear
    // brush solid, so pixel 2 keeps its 3.
    bitmap.Canvas()->Brush.Color = clRed;
    bitmap.Canvas()->FillRect(Rect(0, 0, 3, 1));
    EXPECT_EQ(bitmap.Canvas()->GetPixel(2, 0), 3);
}

using CanvasText = test::ApplicationTest;

TEST_F(CanvasText, MetricsFollowTextAndFont) {
    TCanvas canvas;  // a control's canvas: metrics without a bitmap
    EXPECT_EQ(canvas.TextWidth(""), 0);
    int narrow = canvas.TextWidth("iii");
    int wide = canvas.TextWidth("WWW");
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, narrow);
    EXPECT_NEAR(canvas.TextWidth("WWWWWW"), 2 * wide, 1);  // advances are fractional
    int height = canvas.TextHeight("x");
    EXPECT_GE(height, canvas.Font.PixelHeight());
    EXPECT_LT(height, 3 * canvas.Font.PixelHeight());
    // An empty text has no width but still the full height of a line.
    EXPECT_EQ(canvas.TextHeight(""), height);

    canvas.Font.Size = 24;
    // 24 points is three times the default of 8, so a bound of twice the old size leaves room for
    // rounding in the font.
    EXPECT_GT(canvas.TextHeight("x"), 2 * height);
    EXPECT_GT(canvas.TextWidth("WWW"), 2 * wide);
    // Texts are cp1252: the byte 0xE9 is an e-acute, as wide as a plain e.
    EXPECT_EQ(canvas.TextWidth("\xE9"), canvas.TextWidth("e"));
}

TEST_F(CanvasText, TextOutDrawsOnlyInsideItsBox) {
    TBitmap bitmap;
    bitmap.SetSize(60, 30);
    TCanvas& canvas = *bitmap.Canvas();
    canvas.Font.Color = clBlack;
    canvas.Brush.Color = clYellow;
    canvas.TextOut(2, 3, "Hi");
    // Measured on the same canvas with the same font, so this is the box that TextOut is expected
    // to have filled.
    int width = canvas.TextWidth("Hi"), height = canvas.TextHeight("Hi");
    int black = 0, outside = 0;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            bool inBox = x >= 2 && x < 2 + width && y >= 3 && y < 3 + height;
            TColor p = canvas.GetPixel(x, y);
            if (p == clBlack) ++black;
            // SetSize left the bitmap white, so any other colour outside the box is a stray pixel.
            if (!inBox && p != clWhite) ++outside;
            if (inBox) {
                // Just the two pure colours are accepted, so text with blended, smoothed edges
                // would fail here.
                EXPECT_TRUE(p == clBlack || p == clYellow) << x << "," << y;
            }
        }
    }
    // Without this check a plain yellow box with no letters in it would pass.
    EXPECT_GT(black, 0);
    EXPECT_EQ(outside, 0);
}

TEST(Picture, CopiesBitmapsAndReportsChanges) {
    TBitmap source;
    Paint(source, 2, 1, {1, 2});
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&] { ++changes; };
    picture.SetBitmap(&source);
    EXPECT_EQ(picture.Width(), 2);
    EXPECT_EQ(picture.Height(), 1);
    // Changing the source afterwards shows that the picture holds a copy, as its own pixel stays
    // 1.
    source.Canvas()->SetPixel(0, 0, 9);
    EXPECT_EQ(picture.Bitmap()->Canvas()->GetPixel(0, 0), 1);
    // Counted from here because the number of reports made by SetBitmap is left open.
    int before = changes;
    picture.Bitmap()->Canvas()->SetPixel(1, 0, 7);
    EXPECT_EQ(changes, before + 1);
    // A null bitmap clears the picture, and Bitmap() goes on giving an object, now an empty one.
    picture.SetBitmap(nullptr);
    EXPECT_TRUE(picture.Bitmap()->Empty());
}

}  // namespace
}  // namespace ui
