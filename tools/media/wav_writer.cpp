/*
 * Generates square-wave PCM, wraps PCM bytes in a RIFF/WAVE file and writes byte buffers to disk.
 * MakeTone's bytes must go into MakeWav with the same WavFormat, since the bytes carry no record
 * of it. Both return an empty vector for a format outside their limits.
 */
#include "tools/media/wav_writer.h"

#include <algorithm>
#include <fstream>

#include "tools/media/riff_bytes.h"

namespace mediatools {

std::vector<uint8_t> MakeWav(const WavFormat& format, std::span<const uint8_t> pcm) {
    if (format.channels < 1 || format.channels > 2) return {};
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return {};
    if (format.sampleRate <= 0 || pcm.size() > MaxRiffBytes) return {};
    const uint32_t blockAlign = static_cast<uint32_t>(format.channels * format.bitsPerSample / 8);
    if (pcm.size() % blockAlign != 0) return {};

    RiffBytes out;
    out.Tag("RIFF");
    const size_t riffSize = out.Reserve32();
    out.Tag("WAVE");
    out.Tag("fmt ");
    out.PcmFormat(format.channels, format.sampleRate, format.bitsPerSample);
    out.Tag("data");
    // The data size leaves out the pad byte, while the RIFF size counts it: 3 bytes of 8-bit mono
    // give sizes 3 and 40 in a file of 48.
    out.U32(static_cast<uint32_t>(pcm.size()));
    out.Bytes(pcm);
    out.PadEven();
    out.Patch32(riffSize, static_cast<uint32_t>(out.Size() - 8));
    return out.Take();
}

std::vector<uint8_t> MakeTone(const WavFormat& format, int durationMs, int frequencyHz) {
    if (durationMs <= 0 || frequencyHz <= 0 || format.sampleRate <= 0) return {};
    if (format.channels < 1 || format.channels > 2) return {};
    const int64_t frames = static_cast<int64_t>(format.sampleRate) * durationMs / 1000;
    // Whole samples only, so the pitch is approximate: a rate of 22050 and a 440 Hz tone give 25,
    // a period of 50 samples or 441 Hz. The floor of 1 avoids dividing by zero when the tone is
    // above half the rate.
    const int64_t halfPeriod = std::max<int64_t>(1, format.sampleRate / (2 * frequencyHz));
    std::vector<uint8_t> pcm;
    for (int64_t i = 0; i < frames && pcm.size() < MaxRiffBytes; ++i) {
        const bool high = (i / halfPeriod) % 2 == 0;
        for (int c = 0; c < format.channels; ++c) {
            if (format.bitsPerSample == 8) {
                pcm.push_back(high ? 192 : 64);
            } else {
                const int16_t v = high ? 8000 : -8000;
                pcm.push_back(static_cast<uint8_t>(v & 0xFF));
                pcm.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
            }
        }
    }
    return pcm;
}

bool WriteBytes(const std::string& hostPath, std::span<const uint8_t> bytes) {
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Buffered data may fail only when flushed, so the stream state is read after the flush.
    return static_cast<bool>(out.flush());
}

}  // namespace mediatools
