/*
 * Checks the wave parser on bytes built in memory, so the file system matters only to the last
 * test. Valid waves in several layouts must give back their format and exact data size. For the
 * refusals, one good wave is cut short or has a single header field overwritten, so each case
 * fails for a known reason. The offsets rely on the writer's plain 44-byte header, with "fmt " at
 * 12 and the data size at 40.
 */
#include "platform/media/wave_file.h"

#include <gtest/gtest.h>

#include "platform/runtime/byte_order.h"
#include "tools/media/wav_writer.h"

namespace {

using mediatools::MakeTone;
using mediatools::MakeWav;
using mediatools::WavFormat;

std::vector<uint8_t> Wav(WavFormat f, int ms) { return MakeWav(f, MakeTone(f, ms)); }

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { rt::StoreLe16(&b[at], v); }

TEST(WaveFile, AcceptsEveryPlainPcmLayout) {
    const WavFormat formats[] = {{1, 8000, 8}, {2, 11025, 8}, {1, 22050, 16}, {2, 44100, 16}, {2, 48000, 16}};
    for (const auto& f : formats) {
        media::WaveSound w;
        ASSERT_TRUE(media::ParseWave(Wav(f, 50), w)) << f.channels << "/" << f.sampleRate << "/" << f.bitsPerSample;
        EXPECT_EQ(w.channels, f.channels);
        EXPECT_EQ(w.sampleRate, f.sampleRate);
        EXPECT_EQ(w.bitsPerSample, f.bitsPerSample);
        // Dividing the rate by 20 gives the frames in 50 ms, rounded down: 11025 / 20 is 551, and
        // two 8-bit channels make 1102 bytes.
        EXPECT_EQ(w.data.size(), static_cast<size_t>(f.sampleRate / 20 * f.channels * f.bitsPerSample / 8));
    }
}

TEST(WaveFile, SkipsUnknownChunksAndPadding) {
    // An odd-sized chunk before "fmt " must be skipped with its pad byte.
    const WavFormat f{1, 8000, 8};
    std::vector<uint8_t> plain = Wav(f, 10);
    // The first 12 bytes are the RIFF header; chunks start after it. The RIFF size is left as it
    // was, though 12 bytes are added.
    std::vector<uint8_t> b(plain.begin(), plain.begin() + 12);
    const uint8_t extra[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    b.insert(b.end(), std::begin(extra), std::end(extra));
    b.insert(b.end(), plain.begin() + 12, plain.end());
    media::WaveSound w;
    ASSERT_TRUE(media::ParseWave(b, w));
    // 10 ms at 8000 one-byte samples a second.
    EXPECT_EQ(w.data.size(), 80u);
}

TEST(WaveFile, RefusesWhatIsNotACompletePlayableWave) {
    const std::vector<uint8_t> good = Wav({2, 22050, 16}, 20);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}});
    cases.push_back({"riff header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)});
    cases.push_back({"cut inside fmt", std::vector<uint8_t>(good.begin(), good.begin() + 24)});
    cases.push_back({"cut before data", std::vector<uint8_t>(good.begin(), good.begin() + 36)});
    cases.push_back({"data cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
    // Each call patches a fresh copy of the good wave, so alterations don't add up.
    auto mutate = [&](const char* what, size_t at, uint16_t v) {
        std::vector<uint8_t> b = good;
        Put16(b, at, v);
        cases.push_back({what, b});
    };
    mutate("compressed format", 20, 2);
    mutate("three channels", 22, 3);
    mutate("24-bit samples", 34, 24);
    mutate("wrong block align", 32, 3);
    // Only the low half of the 32-bit rate is cleared. That is enough, as 22050 fits in 16 bits
    // and the high half is already 0.
    mutate("zero rate", 24, 0);
    std::vector<uint8_t> huge = good;
    // Offset 42 is the high half of the size field, so the claimed size is at least 0xFFFF0000.
    Put16(huge, 42, 0xFFFF);  // data size far beyond the file
    cases.push_back({"data size past end", huge});
    std::vector<uint8_t> noFmt = good;
    noFmt[12] = 'x';
    cases.push_back({"no fmt chunk before data", noFmt});

    for (const auto& c : cases) {
        media::WaveSound w;
        EXPECT_FALSE(media::ParseWave(c.bytes, w)) << c.what;
    }
}

TEST(WaveFile, LoadRefusesMissingFilesAndFolders) {
    media::WaveSound w;
    EXPECT_FALSE(media::LoadWaveFile("/nonexistent/orv/none.wav", w));
    EXPECT_FALSE(media::LoadWaveFile("/tmp", w));
}

}  // namespace
