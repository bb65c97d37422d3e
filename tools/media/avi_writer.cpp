/*
 * Builds an uncompressed AVI file in memory from RGB frames and optional 16-bit sound, and makes
 * test-pattern frames to feed it. MakeAvi first has the clip checked, which also works out the
 * row, frame and sound chunk sizes the later steps rely on. It then appends the header list, the
 * movi list with pictures and sound interleaved, and the index, in that order, to one RiffBytes
 * buffer. List sizes are not known in advance, so each is reserved as zero and patched once its
 * content is in place.
 */
#include "tools/media/avi_writer.h"

#include <algorithm>

#include "platform/ui/bmp_headers.h"
#include "tools/media/riff_bytes.h"

namespace mediatools {
namespace {

constexpr uint32_t AvifHasIndex = 0x10;
constexpr uint32_t AviifKeyframe = 0x10;

struct Layout {
    uint32_t rowBytes = 0;  // a DIB row, padded to four bytes
    uint32_t frameBytes = 0;
    uint32_t audioChunkFrames = 0;  // sound frames stored beside each picture
};

// Range checks come first, so the row and frame sizes computed below fit 32 bits; layout is
// complete only when the result is true.
bool Valid(const AviClip& clip, Layout& layout) {
    if (clip.width <= 0 || clip.height <= 0 || clip.width > MaxAviSide || clip.height > MaxAviSide) return false;
    if (clip.framesPerSecond <= 0 || clip.framesPerSecond > 1000) return false;
    if (clip.frames.empty() || clip.frames.size() > MaxAviFrames) return false;
    const size_t pixelBytes = static_cast<size_t>(clip.width) * clip.height * 3;
    for (const auto& f : clip.frames)
        if (f.size() != pixelBytes) return false;
    // Rounds up to a multiple of four: a width of 5 needs 15 bytes and gets 16, while a width of 4
    // stays at 12.
    layout.rowBytes = (static_cast<uint32_t>(clip.width) * 3 + 3) & ~3u;
    layout.frameBytes = layout.rowBytes * static_cast<uint32_t>(clip.height);
    if (static_cast<uint64_t>(layout.frameBytes) * clip.frames.size() + clip.audio.size() * 2 > MaxRiffBytes)
        return false;
    if (clip.audioRate != 0) {
        if (clip.audioRate < 1000 || clip.audioRate > 192000) return false;
        if (clip.audioChannels < 1 || clip.audioChannels > 2) return false;
        if (clip.audio.size() % static_cast<size_t>(clip.audioChannels) != 0) return false;
        const size_t soundFrames = clip.audio.size() / static_cast<size_t>(clip.audioChannels);
        // Rounded up so that the chunks hold all the sound: 22050 sound frames over 20 pictures
        // give 1103 each, and the last picture takes the remaining 1093.
        layout.audioChunkFrames = static_cast<uint32_t>((soundFrames + clip.frames.size() - 1) / clip.frames.size());
    }
    return true;
}

// DIB rows run bottom-up in B, G, R order.
void AppendDib(RiffBytes& out, const AviClip& clip, const std::vector<uint8_t>& rgb, const Layout& layout) {
    // One buffer serves all rows; its padding bytes are zero from the start and the pixel loop
    // does not touch them.
    std::vector<uint8_t> row(layout.rowBytes, 0);
    for (int y = clip.height - 1; y >= 0; --y) {
        const uint8_t* src = rgb.data() + static_cast<size_t>(y) * clip.width * 3;
        for (int x = 0; x < clip.width; ++x) {
            row[x * 3 + 0] = src[x * 3 + 2];
            row[x * 3 + 1] = src[x * 3 + 1];
            row[x * 3 + 2] = src[x * 3 + 0];
        }
        out.Bytes(row);
    }
}

// Playback speed is rate / scale in units per second, and length counts the same units: pictures
// for video, sound frames for audio.
void AppendStreamHeader(RiffBytes& out, const char (&type)[5], const char (&handler)[5], uint32_t scale, uint32_t rate,
                        uint32_t length, uint32_t bufferSize, uint32_t sampleSize, int width, int height) {
    out.Tag("strh");
    out.U32(56);
    out.Tag(type);
    out.Tag(handler);
    out.U32(0);  // flags
    out.U16(0);  // priority
    out.U16(0);  // language
    out.U32(0);  // initial frames
    out.U32(scale);
    out.U32(rate);
    out.U32(0);  // start
    out.U32(length);
    out.U32(bufferSize);
    out.U32(0xFFFFFFFFu);  // quality: default
    out.U32(sampleSize);
    out.U16(0);
    out.U16(0);
    out.U16(static_cast<uint16_t>(width));
    out.U16(static_cast<uint16_t>(height));
}

void AppendVideoList(RiffBytes& out, const AviClip& clip, const Layout& layout) {
    out.Tag("LIST");
    const size_t size = out.Reserve32();
    const size_t start = out.Size();
    out.Tag("strl");
    // A sample size of 0 goes with one picture per chunk; the audio stream passes its block size
    // instead, as its chunks hold many samples.
    AppendStreamHeader(out, "vids", "DIB ", 1, static_cast<uint32_t>(clip.framesPerSecond),
                       static_cast<uint32_t>(clip.frames.size()), layout.frameBytes, 0, clip.width, clip.height);
    out.Tag("strf");
    std::vector<uint8_t> format;
    ui::bmp::AppendInfoHeader(format, clip.width, clip.height, 24, layout.frameBytes, 0);  // bottom-up rows
    out.U32(static_cast<uint32_t>(format.size()));
    out.Bytes(format);
    out.Patch32(size, static_cast<uint32_t>(out.Size() - start));
}

void AppendAudioList(RiffBytes& out, const AviClip& clip, const Layout& layout) {
    const uint32_t blockAlign = static_cast<uint32_t>(clip.audioChannels) * 2;
    out.Tag("LIST");
    const size_t size = out.Reserve32();
    const size_t start = out.Size();
    out.Tag("strl");
    AppendStreamHeader(out, "auds", "\0\0\0\0", 1, static_cast<uint32_t>(clip.audioRate),
                       static_cast<uint32_t>(clip.audio.size() / static_cast<size_t>(clip.audioChannels)),
                       layout.audioChunkFrames * blockAlign, blockAlign, 0, 0);
    out.Tag("strf");
    out.PcmFormat(clip.audioChannels, clip.audioRate, 16);
    out.Patch32(size, static_cast<uint32_t>(out.Size() - start));
}

struct IndexEntry {
    char id[5];
    uint32_t offset;
    uint32_t size;
};

}  // namespace

std::vector<uint8_t> MakeAvi(const AviClip& clip) {
    Layout layout;
    if (!Valid(clip, layout)) return {};
    const bool withAudio = clip.audioRate != 0;
    const uint32_t frameCount = static_cast<uint32_t>(clip.frames.size());

    RiffBytes out;
    out.Tag("RIFF");
    const size_t riffSize = out.Reserve32();
    out.Tag("AVI ");

    out.Tag("LIST");
    const size_t hdrlSize = out.Reserve32();
    const size_t hdrlStart = out.Size();
    out.Tag("hdrl");
    out.Tag("avih");
    out.U32(56);
    out.U32(static_cast<uint32_t>(1000000 / clip.framesPerSecond));
    out.U32(layout.frameBytes * static_cast<uint32_t>(clip.framesPerSecond));
    out.U32(0);
    out.U32(AvifHasIndex);
    out.U32(frameCount);
    out.U32(0);
    out.U32(withAudio ? 2 : 1);
    out.U32(layout.frameBytes);
    out.U32(static_cast<uint32_t>(clip.width));
    out.U32(static_cast<uint32_t>(clip.height));
    for (int i = 0; i < 4; ++i) out.U32(0);
    AppendVideoList(out, clip, layout);
    if (withAudio) AppendAudioList(out, clip, layout);
    out.Patch32(hdrlSize, static_cast<uint32_t>(out.Size() - hdrlStart));

    out.Tag("LIST");
    const size_t moviSize = out.Reserve32();
    const size_t moviStart = out.Size();
    out.Tag("movi");
    std::vector<IndexEntry> index;
    size_t soundAt = 0;
    for (const auto& frame : clip.frames) {
        // Offsets count from the movi tag, not from the file start, so the first picture's entry
        // has offset 4. The entry is made before the chunk is appended, while out.Size() is still
        // the position of its tag.
        index.push_back({"00db", static_cast<uint32_t>(out.Size() - moviStart), layout.frameBytes});
        out.Tag("00db");
        out.U32(layout.frameBytes);
        // Rows are multiples of four bytes and samples take two, so both kinds of chunk have even
        // length and need no pad byte.
        AppendDib(out, clip, frame, layout);
        // Rounding up can use the sound before the pictures run out: 5 sound frames over 4
        // pictures go out as 2, 2, 1, and the fourth picture gets no sound chunk.
        if (withAudio && soundAt < clip.audio.size()) {
            const size_t count = std::min(clip.audio.size() - soundAt,
                                          static_cast<size_t>(layout.audioChunkFrames) * clip.audioChannels);
            index.push_back({"01wb", static_cast<uint32_t>(out.Size() - moviStart), static_cast<uint32_t>(count * 2)});
            out.Tag("01wb");
            out.U32(static_cast<uint32_t>(count * 2));
            for (size_t i = 0; i < count; ++i) out.U16(static_cast<uint16_t>(clip.audio[soundAt + i]));
            soundAt += count;
        }
    }
    out.Patch32(moviSize, static_cast<uint32_t>(out.Size() - moviStart));

    out.Tag("idx1");
    out.U32(static_cast<uint32_t>(index.size() * 16));
    for (const auto& e : index) {
        out.Tag(e.id);
        out.U32(AviifKeyframe);
        out.U32(e.offset);
        out.U32(e.size);
    }
    // A RIFF size leaves out the RIFF tag and the size field itself, 8 bytes.
    out.Patch32(riffSize, static_cast<uint32_t>(out.Size() - 8));
    return out.Take();
}

Rgb PatternColour(int width, int height, int index, int x, int y) {
    const int quadrant = (x >= width / 2 ? 1 : 0) + (y >= height / 2 ? 2 : 0);
    // Masking to 8 bits wraps the sums: index 1 in quadrant 3 gives step 220, so red is 1100 & 255
    // = 76, green 256 & 255 = 0 and blue -405 & 255 = 107. Colours repeat after 256 indexes.
    const int step = index * 37 + quadrant * 61;
    return Rgb{static_cast<uint8_t>((step * 5) & 0xFF), static_cast<uint8_t>((quadrant * 80 + index * 16) & 0xFF),
               static_cast<uint8_t>((255 - step * 3) & 0xFF)};
}

std::vector<uint8_t> PatternFrame(int width, int height, int index) {
    std::vector<uint8_t> rgb;
    // The same size limits as in Valid; outside them the frame is empty, and MakeAvi refuses a
    // clip of that size.
    if (width <= 0 || height <= 0 || width > MaxAviSide || height > MaxAviSide) return rgb;
    rgb.reserve(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb c = PatternColour(width, height, index, x, y);
            rgb.push_back(c.r);
            rgb.push_back(c.g);
            rgb.push_back(c.b);
        }
    return rgb;
}

// A count of zero or less leaves the clip without frames, which MakeAvi refuses too.
AviClip PatternClip(int width, int height, int frames) {
    AviClip clip;
    clip.width = width;
    clip.height = height;
    clip.framesPerSecond = 10;
    for (int i = 0; i < frames && i < static_cast<int>(MaxAviFrames); ++i)
        clip.frames.push_back(PatternFrame(width, height, i));
    return clip;
}

}  // namespace mediatools
