// Uncompressed AVI clips (24-bit DIB frames, optional PCM sound track) for tests and the
// sample product.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mediatools {

struct AviClip {
    int width = 0;
    int height = 0;
    int framesPerSecond = 10;
    // Each frame: height rows of width pixels, top row first, 3 bytes R, G, B per pixel.
    std::vector<std::vector<uint8_t>> frames;
    // Optional sound track: interleaved signed 16-bit samples, spread evenly over the frames.
    int audioRate = 0;  // 0: no sound track
    int audioChannels = 1;
    std::vector<int16_t> audio;
};

constexpr int MaxAviSide = 4096;
constexpr size_t MaxAviFrames = 10000;

// The whole AVI file; empty when the clip is malformed (bad size, frame of the wrong
// length, no frames, too large).
std::vector<uint8_t> MakeAvi(const AviClip& clip);

// A frame of the test pattern: four coloured quadrants whose colours depend on the frame
// index, so every frame differs from its neighbours.
std::vector<uint8_t> PatternFrame(int width, int height, int index);
// A silent clip of that many pattern frames (at most MaxAviFrames), ten a second.
AviClip PatternClip(int width, int height, int frames);
// The colour the pattern gives a pixel (R, G, B).
struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
Rgb PatternColour(int width, int height, int index, int x, int y);

}  // namespace mediatools
