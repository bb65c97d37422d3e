/*
 * Plays generated tones through SDL's dummy audio driver and checks what sndPlaySoundA returns,
 * whether a sound is still playing and how many frames the device took. The playing sound, the
 * frame counter and the recorder are shared by the whole process, so TearDown resets them between
 * tests. Files are written by the fixture with set lengths, and the checks rely on those lengths.
 * The last test swaps the device for a recorder and back again.
 */
#include "platform/media/wave_sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/media/audio_output.h"
#include "platform/media/dummy_audio.h"
#include "support/temp_folder.h"
#include "tools/media/wav_writer.h"

namespace {

using mediatools::WavFormat;
using namespace media;

class WaveSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mediatest::DummyAudioDriver);
        ASSERT_FALSE(dir_.Host().empty());
        ASSERT_TRUE(audio::Available()) << "the dummy audio driver should open";
        // The lengths matter: the short tone keeps synchronous tests quick, the 4 s tone is still
        // running when a test looks at it, and the 30 ms tone repeats several times within a
        // moment.
        shortTone_ = Write("short.wav", {2, 22050, 16}, 100);
        longTone_ = Write("long.wav", {1, 11025, 8}, 4000);
        loopTone_ = Write("loop.wav", {1, 8000, 16}, 30);
    }
    void TearDown() override {
        // Stops whatever a test left playing, or a loop would run on into the next one.
        sndPlaySoundA(nullptr, SND_ASYNC);
        SetSoundRecorder(nullptr);
    }
    std::string Write(const std::string& name, WavFormat f, int ms) {
        const std::string path = dir_.Host(name);
        EXPECT_TRUE(mediatools::WriteBytes(path, mediatools::MakeWav(f, mediatools::MakeTone(f, ms))));
        return path;
    }
    std::string WriteRaw(const std::string& name, std::vector<uint8_t> bytes) {
        const std::string path = dir_.Host(name);
        EXPECT_TRUE(mediatools::WriteBytes(path, bytes));
        return path;
    }
    // Waits (bounded) until the device has taken at least the given frames of the sound.
    static bool WaitConsumed(uint64_t frames) {
        // At most 500 sleeps of 10 ms, about 5 s, so a stalled device fails the test instead of
        // hanging it.
        for (int i = 0; i < 500 && audio::SoundFramesConsumed() < frames; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The loop also ends on timeout, so the count is read again to tell the two apart.
        return audio::SoundFramesConsumed() >= frames;
    }

    orv_test::TempFolder dir_;
    std::string shortTone_, longTone_, loopTone_;
};

TEST_F(WaveSoundTest, AsyncReturnsAtOnceAndNullNameStops) {
    EXPECT_TRUE(sndPlaySoundA(longTone_.c_str(), SND_ASYNC));
    // Had the call waited for the end, the 4 s tone would be over by now.
    EXPECT_TRUE(SoundPlaying());
    EXPECT_TRUE(sndPlaySoundA(nullptr, SND_ASYNC));
    EXPECT_FALSE(SoundPlaying());
}

TEST_F(WaveSoundTest, SyncReturnsWhenTheWholeSoundWasPlayed) {
    EXPECT_TRUE(sndPlaySoundA(shortTone_.c_str(), SND_SYNC));
    EXPECT_FALSE(SoundPlaying());
    // 100 ms at the device rate.
    EXPECT_NEAR(static_cast<double>(audio::SoundFramesConsumed()), audio::Rate / 10.0, audio::Rate / 100.0);
}

TEST_F(WaveSoundTest, LoopRepeatsUntilStopped) {
    ASSERT_TRUE(sndPlaySoundA(loopTone_.c_str(), SND_ASYNC | SND_LOOP));
    const uint64_t oneRound = audio::Rate * 30 / 1000;
    // Four rounds are 120 ms, which a 30 ms tone can fill only by starting again.
    ASSERT_TRUE(WaitConsumed(4 * oneRound));
    EXPECT_TRUE(SoundPlaying());
    EXPECT_TRUE(sndPlaySoundA(nullptr, SND_ASYNC));
    EXPECT_FALSE(SoundPlaying());
}

TEST_F(WaveSoundTest, LoopWithoutAsyncPlaysOnceAndReturns) {
    // A loop honoured here would never return, so coming back at all is part of the check.
    EXPECT_TRUE(sndPlaySoundA(loopTone_.c_str(), SND_SYNC | SND_LOOP));
    EXPECT_FALSE(SoundPlaying());
}

TEST_F(WaveSoundTest, NewSoundReplacesThePlayingOne) {
    // Looping makes the check strict: if the old sound survived, it would still be playing after
    // the short one ends.
    ASSERT_TRUE(sndPlaySoundA(longTone_.c_str(), SND_ASYNC | SND_LOOP));
    // The synchronous short sound ends on its own length; the loop it replaced is gone.
    EXPECT_TRUE(sndPlaySoundA(shortTone_.c_str(), SND_SYNC));
    EXPECT_FALSE(SoundPlaying());
}

TEST_F(WaveSoundTest, NoStopLeavesThePlayingSoundAlone) {
    ASSERT_TRUE(sndPlaySoundA(longTone_.c_str(), SND_ASYNC));
    // With SND_NOSTOP a busy device makes the call fail; the new sound is neither queued nor mixed
    // in.
    EXPECT_FALSE(sndPlaySoundA(shortTone_.c_str(), SND_ASYNC | SND_NOSTOP));
    EXPECT_TRUE(SoundPlaying());
}

TEST_F(WaveSoundTest, UnplayableFilesFailWithoutDisturbingTheSound) {
    const std::vector<uint8_t> good = mediatools::MakeWav({1, 8000, 8}, mediatools::MakeTone({1, 8000, 8}, 50));
    // The cut at 30 bytes falls inside the format chunk. Dropping the last 5 bytes leaves the
    // header whole but promises more data than the file has.
    const std::string bad[] = {
        dir_.Host("missing.wav"),
        WriteRaw("text.wav", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e', ' ', 'f', 'i', 'l', 'e'}),
        WriteRaw("empty.wav", {}),
        WriteRaw("cut.wav", std::vector<uint8_t>(good.begin(), good.begin() + 30)),
        WriteRaw("short-data.wav", std::vector<uint8_t>(good.begin(), good.end() - 5)),
        dir_.Host(),
    };
    ASSERT_TRUE(sndPlaySoundA(longTone_.c_str(), SND_ASYNC));
    for (const auto& path : bad) {
        EXPECT_FALSE(sndPlaySoundA(path.c_str(), SND_ASYNC)) << path;
        EXPECT_FALSE(sndPlaySoundA(path.c_str(), SND_SYNC)) << path;
    }
    // Holds only if a file is read and checked before the current sound is stopped.
    EXPECT_TRUE(SoundPlaying());
}

TEST_F(WaveSoundTest, EveryCommonFormatPlaysItsFullLength) {
    const WavFormat formats[] = {{1, 8000, 8}, {2, 11025, 16}, {1, 22050, 8}, {2, 44100, 16}, {1, 48000, 16}};
    for (const auto& f : formats) {
        const std::string path = Write("fmt.wav", f, 40);
        EXPECT_TRUE(sndPlaySoundA(path.c_str(), SND_SYNC)) << f.sampleRate;
        // 40 ms with a tenth as tolerance. The counter has to start afresh for each sound, or the
        // second format would already show about 80 ms.
        EXPECT_NEAR(static_cast<double>(audio::SoundFramesConsumed()), audio::Rate * 0.04, audio::Rate * 0.004)
            << f.channels << "/" << f.sampleRate << "/" << f.bitsPerSample;
    }
}

TEST_F(WaveSoundTest, RecorderTakesTheCallsInsteadOfTheDevice) {
    std::vector<SoundCall> calls;
    // The recorder's result becomes the result of sndPlaySoundA, so refusing one name lets the
    // test see a failure without any file.
    SetSoundRecorder([&](const SoundCall& c) {
        calls.push_back(c);
        return c.name != "SND\\NONE.WAV";
    });
    EXPECT_TRUE(sndPlaySoundA(longTone_.c_str(), SND_ASYNC | SND_LOOP));
    EXPECT_FALSE(SoundPlaying());
    EXPECT_FALSE(sndPlaySoundA("SND\\NONE.WAV", SND_ASYNC));
    EXPECT_TRUE(sndPlaySoundA(nullptr, SND_ASYNC));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].name, longTone_);
    EXPECT_EQ(calls[0].flags, SND_ASYNC | SND_LOOP);
    EXPECT_EQ(calls[1].name, "SND\\NONE.WAV");
    // A null name reaches the recorder as an empty string.
    EXPECT_EQ(calls[2].name, "");

    SetSoundRecorder(nullptr);
    EXPECT_TRUE(sndPlaySoundA(longTone_.c_str(), SND_ASYNC));
    EXPECT_TRUE(SoundPlaying());
    // With a working device there is no lack to report, so the notice can't be claimed even once.
    EXPECT_FALSE(AudioUnavailable());
    EXPECT_FALSE(ClaimAudioUnavailableNotice());
}

}  // namespace
