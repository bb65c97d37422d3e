/*
 * Turns pictures held in memory into the bytes of BMP and cursor files, and saves such bytes to
 * disk. Each encoder first checks its input and returns an empty vector when it is bad. The two
 * BMP encoders then pack padded rows, top row first, and hand them to one shared routine that adds
 * headers and palette and puts the rows in file order. The cursor encoder writes its own
 * directory, colour rows and mask. An empty result passed on to WriteFile is refused there, so a
 * failed encoding makes no file.
 */
#include "tools/bmp/bmp_writer.h"

#include <fstream>

#include "platform/runtime/byte_order.h"
#include "platform/ui/bmp_headers.h"

namespace tools::bmp {

namespace {

using rt::AppendLe16;
using rt::AppendLe32;
using ui::bmp::InfoHeaderSize;

// The sides are tested first, so the casts to size_t never see a negative number, and the area is
// multiplied in 64 bits before it meets its limit.
bool SizesValid(int width, int height, size_t pixelCount, int maxSide = MaxSide) {
    return width >= 1 && height >= 1 && width <= maxSide && height <= maxSide && int64_t(width) * height <= MaxPixels &&
           pixelCount == size_t(width) * size_t(height);
}

// BMP rows are padded to a multiple of four bytes: 3 pixels of 24 bits fill 9 bytes and take 12.
size_t RowStride(int width, int bits) { return size_t(ui::bmp::RowStride(width, bits)); }

// Expects checked sizes and one row per line of the picture, top row first, each already padded to
// the stride; the header sizes are computed from the stride, not from the rows.
std::vector<uint8_t> FileWithRows(int width, int height, int bits, const std::vector<Colour>& palette,
                                  const std::vector<std::vector<uint8_t>>& rows, RowOrder order) {
    size_t stride = RowStride(width, bits);
    uint32_t offBits = ui::bmp::PixelsOffset(palette.size());
    uint32_t imageSize = uint32_t(stride * size_t(height));
    std::vector<uint8_t> out;
    out.reserve(offBits + imageSize);
    ui::bmp::AppendFileHeader(out, offBits, imageSize);
    // A negative height is how a BMP says that its first stored row is the top one.
    int32_t storedHeight = order == RowOrder::TopDown ? -height : height;
    ui::bmp::AppendInfoHeader(out, width, storedHeight, bits, imageSize, uint32_t(palette.size()));
    for (const Colour& c : palette) {
        out.push_back(c.Blue);
        out.push_back(c.Green);
        out.push_back(c.Red);
        out.push_back(0);
    }
    for (int i = 0; i < height; ++i) {
        // Bottom-up, a picture 3 high stores rows 2, 1, 0.
        const std::vector<uint8_t>& row = rows[order == RowOrder::TopDown ? i : height - 1 - i];
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}  // namespace

std::vector<uint8_t> EncodeIndexed(const IndexedImage& image, int bitsPerPixel, RowOrder order) {
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8) return {};
    if (!SizesValid(image.Width, image.Height, image.Pixels.size())) return {};
    size_t capacity = size_t(1) << bitsPerPixel;
    if (image.Palette.empty() || image.Palette.size() > capacity) return {};
    size_t stride = RowStride(image.Width, bitsPerPixel);
    std::vector<std::vector<uint8_t>> rows(size_t(image.Height), std::vector<uint8_t>(stride, 0));
    for (int y = 0; y < image.Height; ++y) {
        std::vector<uint8_t>& row = rows[size_t(y)];
        for (int x = 0; x < image.Width; ++x) {
            uint8_t index = image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)];
            // Must come before the packing: an index too wide for its bits would spill into the
            // neighbouring pixel.
            if (index >= image.Palette.size()) return {};
            int bit = x * bitsPerPixel;
            // The leftmost pixel takes the highest bits. At 4 bits, x = 3 starts at bit 12: byte
            // 1, shift 0, the low half.
            int shift = 8 - bitsPerPixel - (bit % 8);
            row[size_t(bit / 8)] = uint8_t(row[size_t(bit / 8)] | (index << shift));
        }
    }
    return FileWithRows(image.Width, image.Height, bitsPerPixel, image.Palette, rows, order);
}

std::vector<uint8_t> EncodeRgb(const RgbImage& image, RowOrder order) {
    if (!SizesValid(image.Width, image.Height, image.Pixels.size())) return {};
    size_t stride = RowStride(image.Width, 24);
    std::vector<std::vector<uint8_t>> rows(size_t(image.Height), std::vector<uint8_t>(stride, 0));
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            const Colour& c = image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)];
            uint8_t* p = &rows[size_t(y)][size_t(x) * 3];
            p[0] = c.Blue;
            p[1] = c.Green;
            p[2] = c.Red;
        }
    }
    return FileWithRows(image.Width, image.Height, 24, {}, rows, order);
}

std::vector<uint8_t> EncodeCursor(const RgbImage& image, Colour transparent, int hotX, int hotY) {
    if (!SizesValid(image.Width, image.Height, image.Pixels.size(), 256)) return {};
    if (hotX < 0 || hotY < 0 || hotX >= image.Width || hotY >= image.Height) return {};
    size_t colourStride = RowStride(image.Width, 32);
    size_t maskStride = RowStride(image.Width, 1);
    // For 32 x 32: (128 + 4) * 32 = 4224 bytes of rows, plus the 40-byte header, 4264.
    uint32_t dibSize = InfoHeaderSize + uint32_t((colourStride + maskStride) * size_t(image.Height));
    constexpr uint32_t kDirectorySize = 6 + 16;

    std::vector<uint8_t> out;
    AppendLe16(out, 0);
    AppendLe16(out, 2);  // a cursor
    AppendLe16(out, 1);
    // The directory has one byte per side, in which 0 stands for 256.
    out.push_back(uint8_t(image.Width == 256 ? 0 : image.Width));
    out.push_back(uint8_t(image.Height == 256 ? 0 : image.Height));
    out.push_back(0);
    out.push_back(0);
    AppendLe16(out, uint16_t(hotX));
    AppendLe16(out, uint16_t(hotY));
    AppendLe32(out, dibSize);
    // The picture starts right after the 6-byte header and its single 16-byte entry, at byte 22.
    AppendLe32(out, kDirectorySize);
    // The picture's header counts the colour rows and the mask rows together.
    ui::bmp::AppendInfoHeader(out, image.Width, 2 * image.Height, 32,
                              uint32_t((colourStride + maskStride) * size_t(image.Height)), 0);
    for (int y = image.Height - 1; y >= 0; --y) {
        for (int x = 0; x < image.Width; ++x) {
            const Colour& c = image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)];
            bool clear = c == transparent;
            // Cleared to black as well as to zero alpha, so that drawing by the mask alone leaves
            // the screen unchanged there.
            out.push_back(clear ? 0 : c.Blue);
            out.push_back(clear ? 0 : c.Green);
            out.push_back(clear ? 0 : c.Red);
            out.push_back(clear ? 0 : 255);
        }
    }
    for (int y = image.Height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(maskStride, 0);
        for (int x = 0; x < image.Width; ++x) {
            if (image.Pixels[size_t(y) * size_t(image.Width) + size_t(x)] == transparent) {
                // A set bit means see-through, leftmost pixel highest: x = 9 sets 0x40 in byte 1.
                row[size_t(x / 8)] = uint8_t(row[size_t(x / 8)] | (0x80 >> (x % 8)));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

bool WriteFile(const std::string& hostPath, const std::vector<uint8_t>& bytes) {
    // Tested before opening, because opening would truncate a file already there.
    if (bytes.empty()) return false;
    std::ofstream file(hostPath, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so a late write error still shows in the result.
    file.close();
    return bool(file);
}

}  // namespace tools::bmp
