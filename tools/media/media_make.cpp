// Writes a fixture: a square-wave tone or a test-pattern clip.
//   orv_media_make wav OUT.WAV [ms [hz [rate [channels [bits]]]]]
//   orv_media_make avi OUT.AVI [width [height [frames [fps [hz]]]]]  (hz: a tone sound track)
// Every number is checked against its range, and a file too large to be written is refused
// before anything is made.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/maker_files.h"
#include "tools/media/avi_writer.h"
#include "tools/media/riff_bytes.h"
#include "tools/media/wav_writer.h"

namespace {

// One optional number of the command line, its default and its range.
struct Parameter {
    const char* name;
    int fallback;
    int low;
    int high;
};

constexpr Parameter WavParameters[] = {
    {"ms", 300, 1, 3600000}, {"hz", 440, 1, 20000}, {"rate", 22050, 1000, 192000},
    {"channels", 1, 1, 2},   {"bits", 16, 8, 16},
};
constexpr Parameter AviParameters[] = {
    {"width", 160, 1, mediatools::MaxAviSide},
    {"height", 120, 1, mediatools::MaxAviSide},
    {"frames", 20, 1, static_cast<int>(mediatools::MaxAviFrames)},
    {"fps", 10, 1, 1000},
    {"hz", 0, 0, 20000},
};
// The sound track under a clip.
constexpr mediatools::WavFormat TrackFormat{1, 22050, 16};

constexpr const char* Usage = "usage: orv_media_make wav OUT [ms [hz [rate [channels [bits]]]]]\n"
                              "       orv_media_make avi OUT [width [height [frames [fps [hz]]]]]\n"
                              "wav: a square-wave tone; ms 1..3600000 (300), hz 1..20000 (440), rate 1000..192000\n"
                              "     (22050), channels 1 or 2 (1), bits 8 or 16 (16).\n"
                              "avi: a test-pattern clip; width and height 1..4096 (160 x 120), frames 1..10000 (20),\n"
                              "     fps 1..1000 (10), hz 0..20000 (0: no sound track). A file is at most 256 MB.\n"
                              "The formats: docs/authoring.md.\n";

// The numbers after OUT, defaults where they are not given; false with the reason.
template <size_t N>
bool ReadNumbers(int argc, char** argv, const Parameter (&parameters)[N], int (&values)[N], std::string& error) {
    for (size_t k = 0; k < N; ++k) {
        const Parameter& p = parameters[k];
        values[k] = p.fallback;
        const int index = 3 + static_cast<int>(k);
        if (index >= argc) continue;
        const std::string text = argv[index];
        const bool bits = std::string_view(p.name) == "bits";
        long long value = 0;
        if (!maker::ParseInteger(text, p.low, p.high, value) || (bits && value != 8 && value != 16)) {
            error = std::string(p.name) + ": \"" + text + "\" is not " +
                    (bits ? std::string("8 or 16")
                          : "a number from " + std::to_string(p.low) + " to " + std::to_string(p.high));
            return false;
        }
        values[k] = static_cast<int>(value);
    }
    return true;
}

std::string TooLarge(uint64_t bytes) {
    return "the file would be " + std::to_string(bytes) + " bytes long, more than " +
           std::to_string(mediatools::MaxRiffBytes) + " (256 MB)";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 8) return maker::ShowUsage(Usage, maker::AsksForHelp(argc, argv));
    const std::string kind = argv[1];
    const std::string out = argv[2];
    std::string error;
    std::vector<uint8_t> bytes;
    int v[5];
    if (kind == "wav") {
        if (!ReadNumbers(argc, argv, WavParameters, v, error)) return maker::Refuse("orv_media_make", error);
        const mediatools::WavFormat format{v[3], v[2], v[4]};
        const uint64_t pcm = uint64_t(format.sampleRate) * uint64_t(v[0]) / 1000 * uint64_t(format.channels) *
                             uint64_t(format.bitsPerSample / 8);
        if (pcm > mediatools::MaxRiffBytes) return maker::Refuse("orv_media_make", TooLarge(pcm));
        bytes = mediatools::MakeWav(format, mediatools::MakeTone(format, v[0], v[1]));
    } else if (kind == "avi") {
        if (!ReadNumbers(argc, argv, AviParameters, v, error)) return maker::Refuse("orv_media_make", error);
        const uint64_t frameBytes = ((uint64_t(v[0]) * 3 + 3) & ~uint64_t{3}) * uint64_t(v[1]);
        const int ms = static_cast<int>(int64_t(v[2]) * 1000 / v[3]);
        const uint64_t sound = v[4] > 0 ? uint64_t(TrackFormat.sampleRate) * uint64_t(ms) / 1000 * 2 : 0;
        if (frameBytes * uint64_t(v[2]) + sound > mediatools::MaxRiffBytes)
            return maker::Refuse("orv_media_make", TooLarge(frameBytes * uint64_t(v[2]) + sound));
        mediatools::AviClip clip = mediatools::PatternClip(v[0], v[1], v[2]);
        clip.framesPerSecond = v[3];
        if (v[4] > 0) {
            // A sound track as long as the pictures, at half volume under the clip's own sounds.
            const std::vector<uint8_t> pcm = mediatools::MakeTone(TrackFormat, ms, v[4]);
            clip.audioRate = TrackFormat.sampleRate;
            for (size_t i = 0; i + 1 < pcm.size(); i += 2)
                clip.audio.push_back(static_cast<int16_t>((pcm[i] | pcm[i + 1] << 8)) / 2);
        }
        bytes = mediatools::MakeAvi(clip);
    } else {
        std::fprintf(stderr, "orv_media_make: unknown kind \"%s\": wav (a tone) or avi (a clip)\n", kind.c_str());
        maker::ShowUsage(Usage, false);
        return 1;
    }
    if (bytes.empty()) return maker::Refuse("orv_media_make", "the arguments do not describe a file this tool makes");
    if (!maker::WriteOutput(out, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error))
        return maker::Refuse("orv_media_make", error);
    return 0;
}
