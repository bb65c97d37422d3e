#include "platform/ui/graphics.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui_test_support.h"

namespace ui {
namespace {

// A bitmap filled row by row from a list of colours (width * height entries).
void Paint(TBitmap& bitmap, int width, int height, const std::vector<TColor>& pixels) {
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
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(240, 240, 240));
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
    EXPECT_EQ(ColorToRGB(clYellow), clYellow);
}

TEST(Fonts, StylesAndPixelHeight) {
    TFontStyles styles{fsBold, fsStrikeOut};
    EXPECT_EQ(styles.Bits(), 9u);
    EXPECT_TRUE(styles.Contains(fsStrikeOut));
    EXPECT_FALSE(styles.Contains(fsItalic));
    styles >> fsBold << fsItalic;
    EXPECT_EQ(styles, TFontStyles::FromBits(0x0A));

    TFont font;
    EXPECT_EQ(font.PixelHeight(), 11);  // 8 points at 96 pixels per inch
    font.Size = 24;
    EXPECT_EQ(font.PixelHeight(), 32);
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
    const RasterCase cases[] = {
        {SRCCOPY, 0x123456, 0xABCDEF, 0xABCDEF},
        {SRCAND, 0x123456, 0xF0F00F, 0x103006},
        {SRCAND, 0xFFFFFF, 0x000000, 0x000000},
        {SRCPAINT, 0x123456, 0x0F000F, 0x1F345F},
        {SRCPAINT, 0x000000, 0xABCDEF, 0xABCDEF},
    };
    for (const RasterCase& c : cases) {
        TBitmap dest, source;
        Paint(dest, 1, 1, {c.dest});
        Paint(source, 1, 1, {c.source});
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

    EXPECT_EQ(PixelsOf(dest), (std::vector<TColor>{0x000004, clWhite, clWhite,  //
                                                   clWhite, clWhite, clWhite,    //
                                                   clWhite, clWhite, clWhite}));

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
    EXPECT_EQ(PixelsOf(up), (std::vector<TColor>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));

    TBitmap down;
    down.SetSize(1, 1);
    down.Canvas()->CopyRect(Rect(0, 0, 1, 1), up.Canvas(), Rect(0, 0, 4, 4));
    EXPECT_EQ(down.Canvas()->GetPixel(0, 0), 1);

    TBitmap mirrored;
    mirrored.SetSize(2, 2);
    mirrored.Canvas()->CopyRect(Rect(2, 0, 0, 2), source.Canvas(), Rect(0, 0, 2, 2));
    EXPECT_EQ(PixelsOf(mirrored), (std::vector<TColor>{2, 1, 4, 3}));

}

TEST(CanvasCopy, OverlappingCopyWithinOneBitmapReadsTheOriginal) {
    TBitmap bitmap;
    Paint(bitmap, 4, 1, {1, 2, 3, 4});
    bitmap.Canvas()->CopyRect(Rect(1, 0, 4, 1), bitmap.Canvas(), Rect(0, 0, 3, 1));
    EXPECT_EQ(PixelsOf(bitmap), (std::vector<TColor>{1, 1, 2, 3}));
}

TEST(CanvasCopy, DrawUsesTheCopyMode) {
    TBitmap scene, picture;
    Paint(scene, 2, 1, {0x0000F0, 0x0000F0});
    Paint(picture, 1, 1, {0x00000F});
    scene.Canvas()->CopyMode = SRCPAINT;
    scene.Canvas()->Draw(1, 0, &picture);
    EXPECT_EQ(PixelsOf(scene), (std::vector<TColor>{0x0000F0, 0x0000FF}));
}

TEST(BitmapSize, KeepsTopLeftContentAndFillsNewAreaWhite) {
    TBitmap bitmap;
    Paint(bitmap, 2, 2, {1, 2, 3, 4});
    bitmap.SetWidth(3);
    EXPECT_EQ(PixelsOf(bitmap), (std::vector<TColor>{1, 2, clWhite, 3, 4, clWhite}));
    bitmap.SetHeight(1);
    EXPECT_EQ(PixelsOf(bitmap), (std::vector<TColor>{1, 2, clWhite}));
    bitmap.SetSize(-5, 4);
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Canvas()->GetPixel(0, 0), CLR_INVALID);
}

TEST(CanvasFill, FillsInsideTheBitmapWithTheBrush) {
    TBitmap bitmap;
    Paint(bitmap, 3, 1, {1, 2, 3});
    bitmap.Canvas()->Brush.Color = clBtnFace;
    bitmap.Canvas()->FillRect(Rect(-4, -4, 2, 9));
    EXPECT_EQ(PixelsOf(bitmap), (std::vector<TColor>{ColorToRGB(clBtnFace), ColorToRGB(clBtnFace), 3}));
    bitmap.Canvas()->Brush.Style = bsClear;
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
    EXPECT_EQ(canvas.TextHeight(""), height);

    canvas.Font.Size = 24;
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
    int width = canvas.TextWidth("Hi"), height = canvas.TextHeight("Hi");
    int black = 0, outside = 0;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            bool inBox = x >= 2 && x < 2 + width && y >= 3 && y < 3 + height;
            TColor p = canvas.GetPixel(x, y);
            if (p == clBlack) ++black;
            if (!inBox && p != clWhite) ++outside;
            if (inBox) {
                EXPECT_TRUE(p == clBlack || p == clYellow) << x << "," << y;
            }
        }
    }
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
    source.Canvas()->SetPixel(0, 0, 9);
    EXPECT_EQ(picture.Bitmap()->Canvas()->GetPixel(0, 0), 1);
    int before = changes;
    picture.Bitmap()->Canvas()->SetPixel(1, 0, 7);
    EXPECT_EQ(changes, before + 1);
    picture.SetBitmap(nullptr);
    EXPECT_TRUE(picture.Bitmap()->Empty());
}

}  // namespace
}  // namespace ui
