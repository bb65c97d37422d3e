// Writes BMP pictures (1, 4 and 8 bits with palettes, 24 bits) and cursor files for tests
// and the sample product. Output depends only on the input; bad input gives no bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/bmp_headers.h"

namespace tools::bmp {

struct Colour {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    bool operator==(const Colour&) const = default;
};

// Rows from top to bottom; one palette index per pixel.
struct IndexedImage {
    int Width = 0;
    int Height = 0;
    std::vector<Colour> Palette;
    std::vector<uint8_t> Pixels;
};

// Rows from top to bottom.
struct RgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<Colour> Pixels;
};

enum class RowOrder { BottomUp, TopDown };

// Largest side and pixel count a writer accepts: those of the pictures the program loads.
constexpr int MaxSide = static_cast<int>(ui::bmp::MaxSide);
constexpr int64_t MaxPixels = ui::bmp::MaxPixels;

// 1, 4 or 8 bits per pixel. Empty when the depth is another, a side is not in 1..MaxSide,
// the pixel count does not match, the palette is empty or larger than the depth allows, or an
// index lies past the palette.
std::vector<uint8_t> EncodeIndexed(const IndexedImage& image, int bitsPerPixel, RowOrder order = RowOrder::BottomUp);
// 24 bits per pixel; empty on bad sizes.
std::vector<uint8_t> EncodeRgb(const RgbImage& image, RowOrder order = RowOrder::BottomUp);
// A one-picture .cur file (32-bit colour and a transparency mask): pixels of the transparent
// colour are see-through. Empty on bad sizes (at most 256 a side) or a hot spot outside.
std::vector<uint8_t> EncodeCursor(const RgbImage& image, Colour transparent, int hotX, int hotY);

// Writes the bytes to a host path; false when nothing to write or the file cannot be made.
bool WriteFile(const std::string& hostPath, const std::vector<uint8_t>& bytes);

}  // namespace tools::bmp
