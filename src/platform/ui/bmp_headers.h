// The two headers that open an uncompressed BMP file, shared by the picture codec and the
// fixture writers. Free of Qt so tools/ can include it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/runtime/byte_order.h"

namespace ui::bmp {

constexpr uint32_t FileHeaderSize = 14;
constexpr uint32_t InfoHeaderSize = 40;

// The largest picture the program loads, so that a hostile header cannot make it allocate
// without bound: a side of the largest size Windows paints, and a pixel count whose raster
// stays within 256 MB. The picture maker refuses larger ones with the same bounds.
constexpr int64_t MaxSide = 32767;
constexpr int64_t MaxPixels = int64_t(1) << 26;

// Rows are padded to whole 32-bit words.
constexpr int64_t RowStride(int64_t width, int bits) { return ((width * bits + 31) / 32) * 4; }

// Where the pixels start behind both headers and a palette of this many entries.
constexpr uint32_t PixelsOffset(size_t paletteEntries) {
    return FileHeaderSize + InfoHeaderSize + uint32_t(paletteEntries * 4);
}

inline void AppendFileHeader(std::vector<uint8_t>& out, uint32_t pixelsOffset, uint32_t imageSize) {
    out.push_back('B');
    out.push_back('M');
    rt::AppendLe32(out, pixelsOffset + imageSize);
    rt::AppendLe32(out, 0);
    rt::AppendLe32(out, pixelsOffset);
}

// An uncompressed picture; a negative height stores the rows top-down.
inline void AppendInfoHeader(std::vector<uint8_t>& out, int32_t width, int32_t height, int bits, uint32_t imageSize,
                             uint32_t paletteEntries) {
    rt::AppendLe32(out, InfoHeaderSize);
    rt::AppendLe32(out, uint32_t(width));
    rt::AppendLe32(out, uint32_t(height));
    rt::AppendLe16(out, 1);
    rt::AppendLe16(out, uint16_t(bits));
    rt::AppendLe32(out, 0);
    rt::AppendLe32(out, imageSize);
    rt::AppendLe32(out, 0);
    rt::AppendLe32(out, 0);
    rt::AppendLe32(out, paletteEntries);
    rt::AppendLe32(out, 0);
}

}  // namespace ui::bmp
