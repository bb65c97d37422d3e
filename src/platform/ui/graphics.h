// Colours, fonts, brushes, bitmaps, canvases and pictures, shaped like the class library's.
// A bitmap is a 32-bit raster; its canvas draws on it. Qt stays behind graphics_qt.h.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

class QImage;
class QWidget;

namespace ui {

// ---- Colours ---------------------------------------------------------------------------

// 0x00BBGGRR. A value with the top bit set is a system colour (0x80000000 | index).
using TColor = int32_t;

constexpr TColor RGB(uint8_t r, uint8_t g, uint8_t b) {
    return TColor(uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16));
}
constexpr uint8_t GetRValue(TColor c) { return uint8_t(uint32_t(c) & 0xFF); }
constexpr uint8_t GetGValue(TColor c) { return uint8_t((uint32_t(c) >> 8) & 0xFF); }
constexpr uint8_t GetBValue(TColor c) { return uint8_t((uint32_t(c) >> 16) & 0xFF); }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clLtGray = clSilver;
constexpr TColor clDkGray = clGray;

constexpr TColor SystemColor(int index) { return TColor(0x80000000u | uint32_t(index)); }
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
// What reading a pixel outside a canvas gives (the system's invalid colour).
constexpr TColor CLR_INVALID = TColor(0xFFFFFFFFu);

// The RGB value of any colour: system colours resolve to this system's fixed scheme.
TColor ColorToRGB(TColor color);

// ---- Points and rectangles -------------------------------------------------------------

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

// Right and Bottom are exclusive.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    bool operator==(const TRect&) const = default;
};

constexpr TPoint Point(int x, int y) { return TPoint{x, y}; }
constexpr TRect Rect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }
constexpr TRect Bounds(int left, int top, int width, int height) {
    return TRect{left, top, left + width, top + height};
}
// The common part of two rectangles; false (and an empty result) when they do not meet.
bool IntersectRect(TRect& result, const TRect& a, const TRect& b);

// ---- Fonts and brushes -----------------------------------------------------------------

enum TFontStyle : uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };

// A set of font styles; its bits are 1 bold, 2 italic, 4 underline, 8 strike-out.
class TFontStyles {
public:
    constexpr TFontStyles() = default;
    constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
        for (TFontStyle s : styles) bits_ = uint8_t(bits_ | (1u << s));
    }
    static constexpr TFontStyles FromBits(unsigned bits) {
        TFontStyles s;
        s.bits_ = uint8_t(bits & 0x0F);
        return s;
    }
    constexpr unsigned Bits() const { return bits_; }
    constexpr bool Contains(TFontStyle s) const { return (bits_ >> s) & 1u; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr TFontStyles& operator<<(TFontStyle s) {
        bits_ = uint8_t(bits_ | (1u << s));
        return *this;
    }
    constexpr TFontStyles& operator>>(TFontStyle s) {
        bits_ = uint8_t(bits_ & ~(1u << s));
        return *this;
    }
    constexpr bool operator==(const TFontStyles&) const = default;

private:
    uint8_t bits_ = 0;
};

// Name is the font the program asks for (cp1252); Windows names map to installed fonts.
// Size is in points at 96 pixels per inch. Height, when not 0, wins over Size: the character
// height in pixels (negative as the class library stores it; a positive cell height is taken
// as the character height too).
struct TFont {
    std::string Name = "MS Sans Serif";
    int Size = 8;
    int Height = 0;
    TFontStyles Style;
    TColor Color = clWindowText;
    // The character height in pixels this font is drawn with.
    int PixelHeight() const;
    bool operator==(const TFont&) const = default;
};

enum TBrushStyle : uint8_t { bsSolid, bsClear };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

// ---- Canvas ----------------------------------------------------------------------------

// Raster operations of CopyRect and Draw, with the system's values.
using TCopyMode = uint32_t;
constexpr TCopyMode SRCCOPY = 0x00CC0020;
constexpr TCopyMode SRCPAINT = 0x00EE0086;  // destination OR source
constexpr TCopyMode SRCAND = 0x008800C6;    // destination AND source

class TBitmap;

// Draws on a bitmap. A canvas without a bitmap (a control's, for text metrics) measures text
// and ignores drawing. Text is measured as it is drawn: on a bitmap as TextOut draws it, on
// a control's canvas as that control's window draws it (its font, hinting and smoothing).
class TCanvas {
public:
    TCanvas() = default;
    explicit TCanvas(TBitmap* surface) : surface_(surface) {}
    explicit TCanvas(const QWidget* drawnBy) : drawnBy_(drawnBy) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TBrush Brush;
    TFont Font;
    TCopyMode CopyMode = SRCCOPY;

    // Copies source's rectangle into dest with CopyMode, scaling nearest-neighbour when the
    // sizes differ (a negative size mirrors); both sides are clipped to their rasters.
    void CopyRect(const TRect& dest, const TCanvas* source, const TRect& sourceRect);
    // A masked picture: dest := (dest AND mask) OR picture, mask and picture both read from
    // sourceRect; the same pixels as CopyRect with SRCAND of the mask, then SRCPAINT of the
    // picture, in one pass (and one report of the changed area) where the copy is one to one.
    // CopyMode is neither used nor changed.
    void CopyRectMasked(const TRect& dest, const TCanvas* mask, const TCanvas* picture, const TRect& sourceRect);
    // The whole graphic at (x, y) with CopyMode.
    void Draw(int x, int y, const TBitmap* graphic);
    // The whole graphic scaled into dest with CopyMode.
    void StretchDraw(const TRect& dest, const TBitmap* graphic);
    // Fills with Brush (nothing with bsClear).
    void FillRect(const TRect& rect);
    // Text in Font with its top-left corner at (x, y), on Brush unless bsClear. cp1252.
    void TextOut(int x, int y, const std::string& text);
    // The whole pixels the drawn text covers across: a control this wide holds it on one line.
    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;

    // Pixels: reading outside gives CLR_INVALID, writing outside does nothing.
    TColor GetPixel(int x, int y) const;
    void SetPixel(int x, int y, TColor color);

private:
    // The masked copy where it is one to one and its mask and picture clip alike; false,
    // with nothing drawn, where it is not.
    bool CopyMaskedInOnePass(const TRect& dest, const TCanvas* mask, const TCanvas* picture, const TRect& sourceRect);

    TBitmap* surface_ = nullptr;
    const QWidget* drawnBy_ = nullptr;
};

// ---- Bitmap ----------------------------------------------------------------------------

enum TPixelFormat : uint8_t { pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit };

// A 32-bit raster with BMP load and save. The pixel format is the one a file was loaded
// with (saving writes that depth again, with the loaded palette); new bitmaps are 24-bit.
class TBitmap {
public:
    TBitmap();
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    // A copy of another bitmap's pixels, size, format and palette.
    void Assign(const TBitmap* other);

    int Width() const;
    int Height() const;
    bool Empty() const { return Width() == 0 || Height() == 0; }
    // Size changes keep the top-left content; new area is white. Negative sizes count as 0.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetSize(int width, int height);

    TPixelFormat PixelFormat() const { return format_; }
    void SetPixelFormat(TPixelFormat format) { format_ = format; }
    // The palette of a 1, 4 or 8-bit file as RGB colours (empty for deeper formats).
    const std::vector<TColor>& Palette() const { return palette_; }

    // BMP files of 1, 4, 8, 16, 24 or 32 bits per pixel, bottom-up or top-down, uncompressed,
    // run-length coded (8 and 4 bits) or with bit-field masks (16 and 32 bits). A missing or
    // malformed file changes nothing and returns false with the last error set (2 missing,
    // 13 malformed). Paths are in Windows form.
    bool LoadFromFile(const std::string& path);
    bool LoadFromBytes(std::span<const uint8_t> bytes);
    bool SaveToFile(const std::string& path) const;
    std::vector<uint8_t> SaveToBytes() const;

    TCanvas* Canvas() { return &canvas_; }
    const TCanvas* Canvas() const { return &canvas_; }
    // The colour an image control treats as transparent: the bottom-left pixel.
    TColor TransparentColor() const;

    // Fired after the pixels or the size changed, so a control showing the bitmap repaints.
    std::function<void()> OnChange;
    // Fired instead of OnChange, when set, after only that rectangle's pixels changed.
    std::function<void(const TRect&)> OnAreaChange;
    void Changed() const;
    void Changed(const TRect& area) const;

    // The raster itself, for the layer's own controls.
    QImage& Image() { return *image_; }
    const QImage& Image() const { return *image_; }

private:
    std::unique_ptr<QImage> image_;
    TCanvas canvas_{this};
    TPixelFormat format_ = pf24bit;
    std::vector<TColor> palette_;
};

// ---- Picture ---------------------------------------------------------------------------

// What an image control shows: here always a bitmap.
class TPicture {
public:
    TPicture();
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    TBitmap* Bitmap() { return bitmap_.get(); }
    const TBitmap* Bitmap() const { return bitmap_.get(); }
    // Copies the bitmap (null empties the picture).
    void SetBitmap(const TBitmap* bitmap);
    void Assign(const TPicture* other);
    bool LoadFromFile(const std::string& path);
    bool SaveToFile(const std::string& path) const;
    int Width() const;
    int Height() const;

    // Fired after the picture changed (also when its bitmap is drawn on).
    std::function<void()> OnChange;
    // Fired instead of OnChange, when set, after drawing changed only that rectangle.
    std::function<void(const TRect&)> OnAreaChange;

private:
    std::unique_ptr<TBitmap> bitmap_;
};

}  // namespace ui
