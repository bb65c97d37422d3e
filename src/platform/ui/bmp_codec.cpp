/*
 * Converts BMP bytes to an RGB32 image and back. DecodeBmp checks the headers, settles the channel
 * masks or the palette, finds where the pixels start, and then either expands run lengths or
 * unpacks fixed-size rows. EncodeBmp goes the other way without compression, building a palette
 * with PaletteFor and matching pixels to it with PaletteMapper for depths up to 8 bits. Sizes are
 * checked before the bytes they cover are read, so the order of the steps in DecodeBmp matters.
 */
#include "platform/ui/bmp_codec.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include "platform/runtime/byte_order.h"
#include "platform/ui/bmp_headers.h"

namespace ui::detail {

namespace {

constexpr uint32_t BiRgb = 0;
constexpr uint32_t BiRle8 = 1;
constexpr uint32_t BiRle4 = 2;
constexpr uint32_t BiBitfields = 3;
using bmp::FileHeaderSize;
using bmp::InfoHeaderSize;
using bmp::MaxPixels;
using bmp::MaxSide;
using bmp::RowStride;

int BitsOf(TPixelFormat format) {
    switch (format) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit: return 32;
    }
    return 24;
}

// The two conversions carry only red, green and blue: qRgb makes the pixel opaque, and the way
// back drops alpha.
QRgb ToQRgb(TColor c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
TColor FromQRgb(QRgb p) { return RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p))); }

// One colour channel of a bit-field pixel, widened to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    explicit Channel(uint32_t m) : mask(m) {
        // A missing channel reads as 0. Leaving early also avoids a shift by 32 here and a
        // division by zero in Read.
        if (mask == 0) return;
        shift = std::countr_zero(mask);
        max = mask >> shift;
    }
    int Read(uint32_t pixel) const {
        if (mask == 0) return 0;
        // Scales the field so that its largest value becomes 255. With mask 0x7C00 the shift is 10
        // and max is 31, so a field of 16 gives 16 * 255 / 31 = 131. The product is taken in 64
        // bits because a wide mask would overflow 32.
        return int(uint64_t((pixel & mask) >> shift) * 255 / max);
    }
};

// The closest palette entry of a colour, remembered per colour.
class PaletteMapper {
public:
    // Keeps a reference, so the palette must outlive the mapper and stay unchanged, or cached
    // indices go stale. Indices are bytes, which limits it to 256 entries.
    explicit PaletteMapper(const std::vector<TColor>& palette) : palette_(palette) {}
    uint8_t IndexOf(QRgb pixel) {
        uint32_t key = pixel & 0xFFFFFF;
        auto found = cache_.find(key);
        if (found != cache_.end()) return found->second;
        uint8_t best = 0;
        int64_t bestDistance = INT64_MAX;
        // Compares squared RGB distances; on a tie the lower index stays. With black and white,
        // the pixel (250, 10, 10) is 62700 from black and 120075 from white, so it takes black. An
        // empty palette yields index 0.
        for (size_t i = 0; i < palette_.size(); ++i) {
            int64_t dr = int64_t(GetRValue(palette_[i])) - qRed(pixel);
            int64_t dg = int64_t(GetGValue(palette_[i])) - qGreen(pixel);
            int64_t db = int64_t(GetBValue(palette_[i])) - qBlue(pixel);
            int64_t distance = dr * dr + dg * dg + db * db;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = uint8_t(i);
                if (distance == 0) break;
            }
        }
        cache_.emplace(key, best);
        return best;
    }

private:
    const std::vector<TColor>& palette_;
    std::unordered_map<uint32_t, uint8_t> cache_;
};

// Returns at most 2^bits colours. The image must already be RGB32, as its scan lines are read as
// QRgb.
std::vector<TColor> PaletteFor(const QImage& image, int bits, const std::vector<TColor>& given) {
    size_t capacity = size_t(1) << bits;
    if (!given.empty()) {
        return std::vector<TColor>(given.begin(), given.begin() + std::min(given.size(), capacity));
    }
    std::vector<TColor> colours;
    std::unordered_map<uint32_t, bool> seen;
    // Both loops stop once the table is full; colours met later are left to the nearest match in
    // PaletteMapper.
    for (int y = 0; y < image.height() && colours.size() < capacity; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width() && colours.size() < capacity; ++x) {
            if (seen.emplace(row[x] & 0xFFFFFF, true).second) colours.push_back(FromQRgb(row[x]));
        }
    }
    // A 1-bit picture of a single colour gets this pair instead, and its pixels then go to the
    // nearer of the two.
    if (bits == 1 && colours.size() < 2) colours = {clBlack, clWhite};
    return colours;
}

// Run-length coded 8 or 4-bit pixels, bottom row first. Pixels the codes place outside the
// picture are dropped; a stream that ends before its end mark is refused.
template <typename PaletteColour>
bool DecodeRunLengths(std::span<const uint8_t> codes, unsigned bits, const PaletteColour& colour, QImage& image) {
    // Position in file order, with y counted up from the bottom row. Both only grow between line
    // ends and may run past the picture, hence 64 bits.
    int64_t x = 0, y = 0;
    auto put = [&](unsigned index) {
        if (x < image.width() && y < image.height()) {
            reinterpret_cast<QRgb*>(image.scanLine(int(image.height() - 1 - y)))[x] = colour(index);
        }
        // Advances for dropped pixels too, so a run that is too long is cut at the right edge and
        // does not wrap into the next row.
        ++x;
    };
    size_t at = 0;
    while (at + 2 <= codes.size()) {
        unsigned count = codes[at], value = codes[at + 1];
        at += 2;
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i) {
                // In 4-bit data the two halves of the byte alternate, high half first: count 5
                // with value 0x3A gives 3, A, 3, A, 3.
                put(bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F));
            }
            continue;
        }
        switch (value) {
        case 0:  // end of line
            x = 0;
            ++y;
            break;
        case 1:  // end of picture
            return true;
        case 2:  // move right and up
            if (at + 2 > codes.size()) return false;
            x += codes[at];
            y += codes[at + 1];
            at += 2;
            break;
        default: {  // literal pixels, padded to a 16-bit boundary
            // Five 4-bit pixels take 3 bytes and are padded to 4; three 8-bit pixels also take 3
            // and are padded to 4. The padding must be present too, or the stream is refused.
            size_t length = bits == 8 ? value : (value + 1) / 2;
            size_t padded = length + (length & 1);
            if (at + padded > codes.size()) return false;
            for (unsigned i = 0; i < value; ++i) {
                uint8_t b = codes[at + (bits == 8 ? i : i / 2)];
                put(bits == 8 ? b : (i % 2 == 0 ? b >> 4 : b & 0x0F));
            }
            at += padded;
            break;
        }
        }
    }
    return false;
}

}  // namespace

std::optional<DecodedBmp> DecodeBmp(std::span<const uint8_t> bytes) {
    // The 26 bytes required here cover the reads up to the end of the 12-byte header, the shortest
    // one accepted.
    if (bytes.size() < FileHeaderSize + 12 || bytes[0] != 'B' || bytes[1] != 'M') return {};
    uint32_t offBits = rt::LoadLe32(&bytes[10]);
    uint32_t headerSize = rt::LoadLe32(&bytes[14]);
    bool core = headerSize == 12;
    // Accepting only these sizes also keeps the sums with headerSize below small, so they cannot
    // wrap.
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124) {
        return {};
    }
    if (bytes.size() < FileHeaderSize + headerSize) return {};

    int64_t width, height;
    unsigned planes, bits;
    uint32_t compression = BiRgb, colorsUsed = 0;
    // The 12-byte header has unsigned 16-bit sides, so it cannot be top-down, and it has no
    // compression or colour count; the defaults above stand.
    if (core) {
        width = rt::LoadLe16(&bytes[18]);
        height = rt::LoadLe16(&bytes[20]);
        planes = rt::LoadLe16(&bytes[22]);
        bits = rt::LoadLe16(&bytes[24]);
    } else {
        width = int32_t(rt::LoadLe32(&bytes[18]));
        height = int32_t(rt::LoadLe32(&bytes[22]));
        planes = rt::LoadLe16(&bytes[26]);
        bits = rt::LoadLe16(&bytes[28]);
        compression = rt::LoadLe32(&bytes[30]);
        colorsUsed = rt::LoadLe32(&bytes[46]);
    }
    bool topDown = height < 0;
    // Negated in 64 bits, where even the lowest 32-bit height has a positive counterpart.
    height = topDown ? -height : height;
    // The sides are tested before the product, so width * height cannot overflow.
    if (planes != 1 || width <= 0 || height <= 0 || width > MaxSide || height > MaxSide || width * height > MaxPixels) {
        return {};
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return {};

    size_t tableStart = FileHeaderSize + headerSize;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0;
    if (compression == BiBitfields && (bits == 16 || bits == 32)) {
        // The masks sit at byte 54 in either case. Behind a 40-byte header they are extra data and
        // push the table start on by 12; in the longer headers they are already part of
        // headerSize.
        size_t masksAt = FileHeaderSize + InfoHeaderSize;
        if (bytes.size() < masksAt + 12) return {};
        redMask = rt::LoadLe32(&bytes[masksAt]);
        greenMask = rt::LoadLe32(&bytes[masksAt + 4]);
        blueMask = rt::LoadLe32(&bytes[masksAt + 8]);
        if (headerSize == InfoHeaderSize) tableStart += 12;
    } else if (compression == BiRle8 || compression == BiRle4) {
        // Run lengths need their matching depth, and DecodeRunLengths fills from the bottom row
        // up, so top-down files are refused.
        if (bits != (compression == BiRle8 ? 8u : 4u) || topDown) return {};
    } else if (compression != BiRgb) {
        return {};
    } else if (bits == 16) {
        redMask = 0x7C00, greenMask = 0x03E0, blueMask = 0x001F;
    } else if (bits == 32) {
        redMask = 0xFF0000, greenMask = 0xFF00, blueMask = 0xFF;
    }

    DecodedBmp result;
    size_t pixelStart = tableStart;
    if (bits <= 8) {
        size_t entrySize = core ? 3 : 4;
        size_t count = size_t(1) << bits;
        // Zero means a full table, and a count above what the depth can index is ignored.
        if (colorsUsed != 0 && colorsUsed < count) count = colorsUsed;
        // Some writers give fewer entries than the depth allows and say so only by the offset.
        if (offBits >= tableStart && offBits < tableStart + count * entrySize) {
            // For example, an 8-bit file with a 40-byte header has its table at 54; an offset of
            // 118 leaves room for (118 - 54) / 4 = 16 entries.
            count = (offBits - tableStart) / entrySize;
        }
        if (bytes.size() < tableStart + count * entrySize) return {};
        for (size_t i = 0; i < count; ++i) {
            size_t at = tableStart + i * entrySize;
            // Entries are stored blue, green, red; the fourth byte of the longer form is skipped.
            result.palette.push_back(RGB(bytes[at + 2], bytes[at + 1], bytes[at]));
        }
        pixelStart = tableStart + count * entrySize;
        result.format = bits == 1 ? pf1bit : bits == 4 ? pf4bit : pf8bit;
    } else {
        result.format = bits == 16 ? pf16bit : bits == 24 ? pf24bit : pf32bit;
    }
    // The file's offset counts only if it does not point into the headers or the table; otherwise
    // the pixels are taken to follow directly.
    if (offBits >= pixelStart) pixelStart = offBits;

    // Must come before subspan and the unsigned subtraction below, which would otherwise go out of
    // range.
    if (pixelStart > bytes.size()) return {};
    const std::vector<TColor>& palette = result.palette;
    auto paletteColour = [&](unsigned index) {
        // A pixel may name an entry that a short palette lacks; it turns black.
        return index < palette.size() ? ToQRgb(palette[index]) : qRgb(0, 0, 0);
    };
    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull()) return {};

    if (compression == BiRle8 || compression == BiRle4) {
        // Run-length codes can skip pixels, and those keep the colour of entry 0.
        image.fill(paletteColour(0));
        if (!DecodeRunLengths(bytes.subspan(pixelStart), bits, paletteColour, image)) return {};
        result.image = std::move(image);
        return result;
    }

    int64_t stride = RowStride(width, int(bits));
    // Each row counts with its padding, the last one included: three 24-bit pixels are 9 bytes in
    // a stride of 12.
    if (int64_t(bytes.size() - pixelStart) < stride * height) return {};
    Channel red(redMask), green(greenMask), blue(blueMask);
    for (int64_t row = 0; row < height; ++row) {
        const uint8_t* src = bytes.data() + pixelStart + row * stride;
        int y = int(topDown ? row : height - 1 - row);
        QRgb* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int64_t x = 0; x < width; ++x) {
            switch (bits) {
            // The leftmost pixel is in the highest bit: x = 10 reads byte 1 shifted right by 5.
            case 1: dst[x] = paletteColour((src[x >> 3] >> (7 - (x & 7))) & 1); break;
            case 4: dst[x] = paletteColour((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F); break;
            case 8: dst[x] = paletteColour(src[x]); break;
            case 16: {
                uint32_t p = uint32_t(src[2 * x] | (src[2 * x + 1] << 8));
                dst[x] = qRgb(red.Read(p), green.Read(p), blue.Read(p));
                break;
            }
            case 24: dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
            default: {
                uint32_t p = rt::LoadLe32(src + 4 * x);
                dst[x] = qRgb(red.Read(p), green.Read(p), blue.Read(p));
                break;
            }
            }
        }
    }
    result.image = std::move(image);
    return result;
}

std::vector<uint8_t> EncodeBmp(const QImage& source, TPixelFormat format, const std::vector<TColor>& palette) {
    // The empty result is what TBitmap::SaveToFile takes as nothing to save.
    if (source.isNull() || source.width() <= 0 || source.height() <= 0) return {};
    QImage image = source.convertToFormat(QImage::Format_RGB32);
    int bits = BitsOf(format);
    std::vector<TColor> table = bits <= 8 ? PaletteFor(image, bits, palette) : std::vector<TColor>{};
    int64_t width = image.width(), height = image.height();
    int64_t stride = RowStride(width, bits);
    // The table size goes into both the offset and the header's colour count, so DecodeBmp finds a
    // short palette again.
    uint32_t offBits = bmp::PixelsOffset(table.size());
    uint32_t imageSize = uint32_t(stride * height);

    std::vector<uint8_t> out;
    out.reserve(offBits + imageSize);
    bmp::AppendFileHeader(out, offBits, imageSize);
    bmp::AppendInfoHeader(out, int32_t(width), int32_t(height), bits, imageSize, uint32_t(table.size()));
    for (TColor c : table) {
        out.push_back(GetBValue(c));
        out.push_back(GetGValue(c));
        out.push_back(GetRValue(c));
        out.push_back(0);
    }

    PaletteMapper mapper(table);
    std::vector<uint8_t> line(size_t(stride), 0);
    // Last row first, to match the positive height in the header.
    for (int64_t row = height - 1; row >= 0; --row) {
        // The 1 and 4-bit cases OR their pixels in, so bits of the previous row must go; this also
        // zeroes the padding.
        std::fill(line.begin(), line.end(), 0);
        const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(int(row)));
        for (int64_t x = 0; x < width; ++x) {
            QRgb p = src[x];
            switch (bits) {
            case 1: line[x >> 3] |= uint8_t((mapper.IndexOf(p) & 1) << (7 - (x & 7))); break;
            case 4: line[x >> 1] |= uint8_t((mapper.IndexOf(p) & 0x0F) << ((x & 1) ? 0 : 4)); break;
            case 8: line[x] = mapper.IndexOf(p); break;
            case 16: {
                // Five bits per channel, as DecodeBmp assumes for 16-bit files without masks. A
                // value it widened from 16 to 131 comes back as 131 >> 3 = 16, so loading and
                // saving keeps the pixels.
                uint16_t v = uint16_t(((qRed(p) >> 3) << 10) | ((qGreen(p) >> 3) << 5) | (qBlue(p) >> 3));
                line[2 * x] = uint8_t(v);
                line[2 * x + 1] = uint8_t(v >> 8);
                break;
            }
            case 24:
                line[3 * x] = uint8_t(qBlue(p));
                line[3 * x + 1] = uint8_t(qGreen(p));
                line[3 * x + 2] = uint8_t(qRed(p));
                break;
            default:
                line[4 * x] = uint8_t(qBlue(p));
                line[4 * x + 1] = uint8_t(qGreen(p));
                line[4 * x + 2] = uint8_t(qRed(p));
                line[4 * x + 3] = 0;
                break;
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

}  // namespace ui::detail
