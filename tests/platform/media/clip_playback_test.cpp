/*
 * Plays a six-frame clip through ClipPlayback without a real clock: the tests pass the time in
 * milliseconds to Play, Pause and Tick, so each frame change falls on a known tick. Pictures and
 * notices come back through the OnFrame and OnNotice callbacks, which the fixture collects in two
 * lists for comparison. A notice is armed with SetNotify for one use and tells how a play ended or
 * was interrupted. Positions run from 0 to 6, where 6 is the end, behind the last frame, which has
 * index 5.
 */
#include "platform/media/clip_playback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/media/audio_output.h"
#include "platform/media/dummy_audio.h"
#include "support/temp_folder.h"
#include "tools/media/avi_writer.h"
#include "tools/media/wav_writer.h"

namespace {

using media::ClipPlayback;
using media::PlayState;
using media::TMPNotifyValues;

class ClipPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.Host("six.avi");
        ASSERT_TRUE(mediatools::WriteBytes(path_, mediatools::MakeAvi(mediatools::PatternClip(8, 6, 6))));
        play_.OnFrame = [this](const media::VideoFrame& f) { shown_.push_back(f.index); };
        play_.OnNotice = [this](TMPNotifyValues v) { notices_.push_back(v); };
        ASSERT_TRUE(play_.Open(path_));
        // Drops whatever Open showed, so the lists in the tests hold only what their own commands
        // and ticks caused.
        shown_.clear();
    }

    // Declared before play_ and so destroyed after it: the player is gone before the folder with
    // its clip is removed.
    orv_test::TempFolder dir_;
    std::string path_;
    ClipPlayback play_;
    std::vector<int> shown_;
    std::vector<TMPNotifyValues> notices_;
};

TEST_F(ClipPlaybackTest, PlayShowsFramesAtTheClipRateAndNotifiesTheEnd) {
    EXPECT_EQ(play_.Length(), 6);
    EXPECT_EQ(play_.FrameIntervalMs(), 100);
    play_.Play(1000);
    // Armed after Play, the notice belongs to the running play. Armed while nothing plays, it
    // would go to the next command instead.
    play_.SetNotify(true);
    // Play showed frame 0 at 1000. At 100 ms a frame, 1050 is still frame 0, 1100 and 1199 are
    // both frame 1, shown once, and 1350 is already frame 3.
    for (int64_t t : {1050, 1100, 1199, 1350, 1400, 1599}) play_.Tick(t);
    EXPECT_EQ(shown_, (std::vector<int>{0, 1, 3, 4, 5}));  // frame 2 fell between ticks
    EXPECT_EQ(play_.Position(), 5);
    EXPECT_TRUE(notices_.empty());
    // 1000 + 6 * 100: the last frame keeps its full interval, and the play ends exactly when that
    // is over.
    play_.Tick(1600);
    EXPECT_EQ(play_.State(), PlayState::Stopped);
    EXPECT_EQ(play_.Position(), 6);
    EXPECT_EQ(notices_, (std::vector<TMPNotifyValues>{media::nvSuccessful}));
    EXPECT_FALSE(play_.Notify());
    play_.Tick(5000);
    EXPECT_EQ(notices_.size(), 1u);
}

TEST_F(ClipPlaybackTest, AnEndSkippedByTheClockStillShowsTheLastFrame) {
    play_.Play(0);
    // Far beyond the clip's 600 ms, in a single tick. The frames between are skipped, but the last
    // one must still be shown, as it is the picture that stays.
    play_.Tick(10000);
    EXPECT_EQ(shown_, (std::vector<int>{0, 5}));
    EXPECT_EQ(play_.Frame().index, 5);
}

TEST_F(ClipPlaybackTest, CommandsThatInterruptAPlayReportIt) {
    struct Case {
        const char* what;
        std::function<void(ClipPlayback&)> command;
        TMPNotifyValues expected;
        int position;
    };
    // Each command arrives at 1200, when the clip is at position 2. Pause and stop abort the play
    // and stay there; the others supersede it, and the step commands move on from 2.
    const Case cases[] = {
        {"pause", [](ClipPlayback& p) { p.Pause(1200); }, media::nvAborted, 2},
        {"stop", [](ClipPlayback& p) { p.Stop(); }, media::nvAborted, 2},
        {"play again", [](ClipPlayback& p) { p.Play(1200); }, media::nvSuperseded, 2},
        {"next", [](ClipPlayback& p) { p.Next(); }, media::nvSuperseded, 6},
        {"prev", [](ClipPlayback& p) { p.Prev(); }, media::nvSuperseded, 0},
        {"step", [](ClipPlayback& p) { p.Step(1); }, media::nvSuperseded, 3},
        {"back", [](ClipPlayback& p) { p.Back(1); }, media::nvSuperseded, 1},
    };
    for (const auto& c : cases) {
        notices_.clear();
        // The case before may have left the clip paused, playing or at its end; Prev brings it
        // back to 0. The notice is disarmed at this point, so Prev adds none of its own.
        play_.Prev();
        play_.Play(1000);
        play_.SetNotify(true);
        play_.Tick(1200);
        c.command(play_);
        EXPECT_EQ(notices_, (std::vector<TMPNotifyValues>{c.expected})) << c.what;
        EXPECT_EQ(play_.Position(), c.position) << c.what;
        EXPECT_FALSE(play_.Notify()) << c.what;
    }
}

TEST_F(ClipPlaybackTest, PauseResumesWhereItStopped) {
    play_.Play(0);
    play_.Tick(200);
    play_.Pause(250);
    EXPECT_EQ(play_.State(), PlayState::Paused);
    play_.Tick(900);
    EXPECT_EQ(play_.Position(), 2);
    // A second Pause resumes. The 750 ms spent paused do not count: 100 ms later the clip is at 3,
    // whereas 1100 ms of play would have ended it.
    play_.Pause(1000);
    EXPECT_EQ(play_.State(), PlayState::Playing);
    play_.Tick(1100);
    EXPECT_EQ(play_.Position(), 3);
}

TEST_F(ClipPlaybackTest, SeekingCommandsMoveWithinTheClip) {
    play_.Step(2);
    EXPECT_EQ(play_.Position(), 2);
    play_.Back(5);
    EXPECT_EQ(play_.Position(), 0);
    // Moves are held within 0 and 6. At 6 there is no frame to show, so the picture is that of the
    // last one, index 5, as the list of shown frames confirms.
    play_.Step(100);
    EXPECT_EQ(play_.Position(), 6);
    play_.Prev();
    play_.Next();
    EXPECT_EQ(play_.Position(), 6);
    EXPECT_EQ(play_.Frame().index, 5);
    EXPECT_EQ(shown_, (std::vector<int>{2, 0, 5, 0, 5}));
    // Play at the end starts again from the beginning.
    play_.Play(0);
    EXPECT_EQ(play_.Position(), 0);
    EXPECT_EQ(play_.State(), PlayState::Playing);
}

TEST_F(ClipPlaybackTest, AnArmedNoticeGoesToTheNextCommandWhenNothingPlays) {
    play_.SetNotify(true);
    play_.Step(1);
    EXPECT_EQ(notices_, (std::vector<TMPNotifyValues>{media::nvSuccessful}));
    play_.Step(1);
    EXPECT_EQ(notices_.size(), 1u);  // disarmed by the first
}

TEST_F(ClipPlaybackTest, ACallerCanReplayFromTheNotice) {
    int plays = 0;
    play_.OnNotice = [&](TMPNotifyValues) {
        ++plays;
        // Starts the next play at the time the last one ended, 600, 1200 and 1800, from inside the
        // callback. The player must therefore have finished with the old play before it calls out.
        play_.Play(600 * plays);
        // A notice disarms itself, so the loop would stop after one round without this.
        play_.SetNotify(true);
    };
    play_.Play(0);
    play_.SetNotify(true);
    for (int64_t t = 0; t <= 1800; t += 100) play_.Tick(t);
    EXPECT_EQ(plays, 3);
    EXPECT_EQ(play_.State(), PlayState::Playing);
    // Frame 0 appears once for the first play and once for each of the three replays.
    EXPECT_EQ(std::count(shown_.begin(), shown_.end(), 0), 4);
}

TEST_F(ClipPlaybackTest, UnopenedOrFailedClipsDoNotPlay) {
    ClipPlayback p;
    std::vector<TMPNotifyValues> notices;
    p.OnNotice = [&](TMPNotifyValues v) { notices.push_back(v); };
    EXPECT_FALSE(p.Open(dir_.Host("missing.avi")));
    // WAV data under an .avi name: the file exists but holds no pictures, so Open has to judge by
    // the content.
    const std::string sound = dir_.Host("sound.avi");
    ASSERT_TRUE(
        mediatools::WriteBytes(sound, mediatools::MakeWav({1, 8000, 8}, mediatools::MakeTone({1, 8000, 8}, 50))));
    EXPECT_FALSE(p.Open(sound));
    EXPECT_EQ(p.State(), PlayState::NotReady);
    p.SetNotify(true);
    p.Play(0);
    EXPECT_EQ(notices, (std::vector<TMPNotifyValues>{media::nvFailure}));
    EXPECT_EQ(p.State(), PlayState::NotReady);
    // A failed open closes what was open before.
    EXPECT_FALSE(play_.Open(dir_.Host("missing.avi")));
    EXPECT_FALSE(play_.IsOpen());
}

TEST_F(ClipPlaybackTest, TheSoundTrackGoesToTheAudioOutputOnlyWhilePlaying) {
    // Using the constant also checks that the driver was set in the environment before the audio
    // device opens.
    ASSERT_TRUE(mediatest::DummyAudioDriver);
    ASSERT_TRUE(media::audio::Available());
    mediatools::AviClip clip = mediatools::PatternClip(8, 6, 4);
    clip.audioRate = 22050;
    // 0.4 seconds of sound, 8820 samples, as long as the four frames at 100 ms each.
    clip.audio.assign(22050 * 4 / 10, 3000);
    const std::string path = dir_.Host("sound.avi");
    ASSERT_TRUE(mediatools::WriteBytes(path, mediatools::MakeAvi(clip)));
    ASSERT_TRUE(play_.Open(path));

    // The total keeps counting over other plays in the same process, so only the difference from
    // this value says anything.
    const uint64_t before = media::audio::ClipFramesQueuedTotal();
    play_.Step(2);  // seeking shows pictures without sound
    play_.Prev();
    EXPECT_EQ(media::audio::ClipFramesQueuedTotal(), before);
    play_.Play(0);
    for (int64_t t = 100; t <= 400; t += 100) play_.Tick(t);
    // Three of the four 100 ms chunks come before the last picture, at the output rate.
    EXPECT_GE(media::audio::ClipFramesQueuedTotal() - before, 3u * media::audio::Rate / 10 - 10);
    EXPECT_EQ(media::audio::ClipQueuedFrames(), 0u) << "the end of the play drops what was not heard";
}

}  // namespace
