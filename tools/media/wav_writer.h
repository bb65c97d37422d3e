// PCM wave files for tests and the sample product.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace mediatools {

struct WavFormat {
    int channels = 1;  // 1 or 2
    int sampleRate = 22050;
    int bitsPerSample = 16;  // 8 (unsigned) or 16 (signed)
};

// A whole RIFF/WAVE file around the given PCM bytes; empty when the format is not one
// this writer makes or the data is not whole frames.
std::vector<uint8_t> MakeWav(const WavFormat& format, std::span<const uint8_t> pcm);

// A square-wave tone of the given length, deterministic for given arguments.
std::vector<uint8_t> MakeTone(const WavFormat& format, int durationMs, int frequencyHz = 440);

// Writes bytes to a host path; false when the file cannot be written.
bool WriteBytes(const std::string& hostPath, std::span<const uint8_t> bytes);

}  // namespace mediatools
