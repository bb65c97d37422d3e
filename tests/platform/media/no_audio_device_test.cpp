// Runs with an audio driver that does not exist, as on a machine without sound.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/media/wave_sound.h"
#include "support/temp_folder.h"
#include "tools/media/wav_writer.h"

namespace {

// Before any test opens the device.
const bool DriverMissing = setenv("SDL_AUDIODRIVER", "orv-no-such-driver", 1) == 0;

TEST(NoAudioDevice, SoundsSucceedSilentlyAndTheLackIsToldOnce) {
    ASSERT_TRUE(DriverMissing);
    orv_test::TempFolder dir;
    const mediatools::WavFormat f{1, 8000, 8};
    const std::string path = dir.Host("tone.wav");
    ASSERT_TRUE(mediatools::WriteBytes(path, mediatools::MakeWav(f, mediatools::MakeTone(f, 3000))));

    EXPECT_TRUE(media::sndPlaySoundA(path.c_str(), media::SND_SYNC));  // returns at once, not after 3 s
    EXPECT_TRUE(media::sndPlaySoundA(path.c_str(), media::SND_ASYNC | media::SND_LOOP));
    EXPECT_FALSE(media::SoundPlaying());
    EXPECT_FALSE(media::sndPlaySoundA(dir.Host("missing.wav").c_str(), media::SND_ASYNC));
    EXPECT_TRUE(media::sndPlaySoundA(nullptr, media::SND_ASYNC));

    EXPECT_TRUE(media::AudioUnavailable());
    EXPECT_TRUE(media::ClaimAudioUnavailableNotice());
    EXPECT_FALSE(media::ClaimAudioUnavailableNotice());
}

}  // namespace
