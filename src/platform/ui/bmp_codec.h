// Internal: BMP file bytes to and from a 32-bit raster.
#pragma once

#include <QImage>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/ui/graphics.h"

namespace ui::detail {

struct DecodedBmp {
    QImage image;  // Format_RGB32
    TPixelFormat format = pf24bit;
    std::vector<TColor> palette;  // 1, 4 and 8-bit files only
};

// Refuses (nullopt) anything malformed: unknown header or compression, sizes out of range,
// a palette or pixel array that the bytes do not hold.
std::optional<DecodedBmp> DecodeBmp(std::span<const uint8_t> bytes);

// Writes a bottom-up, uncompressed file of the format's depth. Indexed formats use the
// palette given (each pixel takes its exact or nearest entry); without one, the picture's
// own colours in scan order make it, as far as they fit.
std::vector<uint8_t> EncodeBmp(const QImage& image, TPixelFormat format, const std::vector<TColor>& palette);

}  // namespace ui::detail
