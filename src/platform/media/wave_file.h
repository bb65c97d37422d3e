// RIFF/WAVE reading for the sound output: PCM 8/16-bit, mono or stereo.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace media {

struct WaveSound {
    int channels = 0;           // 1 or 2
    int sampleRate = 0;         // frames per second
    int bitsPerSample = 0;      // 8 (unsigned) or 16 (signed little-endian)
    std::vector<uint8_t> data;  // whole frames only
};

// Largest wave file read; anything larger is refused rather than loaded.
constexpr size_t MaxWaveFileBytes = 64u * 1024u * 1024u;

// Parses a whole wave file held in memory. False for anything that is not a complete,
// playable PCM wave (bad header, missing chunks, unsupported format, data cut short).
bool ParseWave(std::span<const uint8_t> bytes, WaveSound& out);

// Reads and parses a wave file from a host path.
bool LoadWaveFile(const std::string& hostPath, WaveSound& out);

}  // namespace media
