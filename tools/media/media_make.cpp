// Writes a fixture: a square-wave tone or a test-pattern clip.
//   orv_media_make wav OUT.WAV [ms [hz [rate [channels [bits]]]]]
//   orv_media_make avi OUT.AVI [width [height [frames [fps [hz]]]]]  (hz: a tone sound track)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/media/avi_writer.h"
#include "tools/media/wav_writer.h"

namespace {

int Arg(int argc, char** argv, int index, int fallback) { return index < argc ? std::atoi(argv[index]) : fallback; }

int Usage() {
    std::fprintf(stderr, "usage: orv_media_make wav OUT [ms [hz [rate [channels [bits]]]]]\n"
                         "       orv_media_make avi OUT [width [height [frames [fps [hz]]]]]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string kind = argv[1];
    const std::string out = argv[2];
    std::vector<uint8_t> bytes;
    if (kind == "wav") {
        const mediatools::WavFormat format{Arg(argc, argv, 6, 1), Arg(argc, argv, 5, 22050), Arg(argc, argv, 7, 16)};
        bytes =
            mediatools::MakeWav(format, mediatools::MakeTone(format, Arg(argc, argv, 3, 300), Arg(argc, argv, 4, 440)));
    } else if (kind == "avi") {
        mediatools::AviClip clip =
            mediatools::PatternClip(Arg(argc, argv, 3, 160), Arg(argc, argv, 4, 120), Arg(argc, argv, 5, 20));
        clip.framesPerSecond = Arg(argc, argv, 6, 10);
        const int hz = Arg(argc, argv, 7, 0);
        if (hz > 0 && clip.framesPerSecond > 0) {
            // A sound track as long as the pictures, at half volume under the clip's own sounds.
            const mediatools::WavFormat track{1, 22050, 16};
            const int ms = static_cast<int>(clip.frames.size() * 1000 / clip.framesPerSecond);
            const std::vector<uint8_t> pcm = mediatools::MakeTone(track, ms, hz);
            clip.audioRate = track.sampleRate;
            for (size_t i = 0; i + 1 < pcm.size(); i += 2)
                clip.audio.push_back(static_cast<int16_t>((pcm[i] | pcm[i + 1] << 8)) / 2);
        }
        bytes = mediatools::MakeAvi(clip);
    } else {
        return Usage();
    }
    if (bytes.empty()) {
        std::fprintf(stderr, "orv_media_make: the arguments do not describe a file this tool makes\n");
        return 1;
    }
    if (!mediatools::WriteBytes(out, bytes)) {
        std::fprintf(stderr, "orv_media_make: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
