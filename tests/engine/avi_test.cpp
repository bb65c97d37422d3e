/*
 * Plays small generated clips in the AVI window and checks its layout, its loop mode and what
 * happens when a clip cannot be opened. Each test writes a file into the scene folder, creates a
 * view on the fixture's form and calls PlayFile with a position, a name and a mode. Playing then
 * depends on the test clock, which has to be advanced with messages pumped in between.
 */
#include "engine/avi.h"

#include <gtest/gtest.h>

#include "engine/scene_fixture.h"
#include "platform/media/media_player.h"
#include "tools/media/avi_writer.h"
#include "tools/media/wav_writer.h"

namespace scene_test {
namespace {

class AviViewTest : public SceneTest {
protected:
    std::string WriteClip(int width, int height, int frames) {
        const mediatools::AviClip clip = mediatools::PatternClip(width, height, frames);
        EXPECT_TRUE(mediatools::WriteBytes(temp_.Host("CLIP.AVI"), mediatools::MakeAvi(clip)));
        return "CLIP.AVI";
    }
    // Lets the clip play for ms in steps, delivering the player's notices.
    static void Run(int ms) {
        // Time moves in steps of 50 ms because the replay hangs on notices that arrive as
        // messages; they must be handled before the clock goes on.
        for (int t = 0; t < ms; t += 50) {
            rt::AdvanceClock(50);
            ui::Application->ProcessMessages();
        }
    }
};

TEST_F(AviViewTest, ShowingLaysTheWindowOutToTheClip) {
    const std::string clip = WriteClip(320, 240, 2);
    auto* view = new TAVIview(form_);
    EXPECT_EQ(view->ClientWidth(), 202);
    EXPECT_EQ(view->Panel2->Top(), 152);
    view->PlayFile(12, 34, clip, 1);

    EXPECT_TRUE(view->Visible());
    EXPECT_TRUE(view->ClipOpen);
    EXPECT_EQ(view->Left(), 12);
    EXPECT_EQ(view->Top(), 34);
    EXPECT_EQ(view->Panel1->Width(), 320);
    EXPECT_EQ(view->Panel1->Height(), 240);
    // The lower panel sits 15 below the 240 high clip. The window is 320 + 20 wide and 255 + 49 +
    // 35 = 339 high.
    EXPECT_EQ(view->Panel2->Top(), 255);
    EXPECT_EQ(view->Panel2->Width(), 320);
    EXPECT_EQ(view->Panel2->Height(), 49);
    EXPECT_EQ(view->Width(), 340);
    EXPECT_EQ(view->Height(), 339);
    EXPECT_EQ(view->MediaPlayer->Left(), 75);
    EXPECT_TRUE(view->MediaPlayer->AutoOpen());
    EXPECT_FALSE(view->Loop);
    EXPECT_EQ(view->MediaPlayer->Mode(), media::mpPlaying);
}

TEST_F(AviViewTest, LoopModeReplaysAtEveryEndOtherModesPlayOnce) {
    const std::string clip = WriteClip(16, 12, 3);
    const struct {
        // Only mode 2 loops; 3 is there to show that higher values do not.
        int mode;
        bool loops;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, false}};
    for (const auto& c : cases) {
        auto* view = new TAVIview(form_);
        view->PlayFile(0, 0, clip, c.mode);
        EXPECT_EQ(view->Loop, c.loops) << c.mode;
        Run(1000);
        EXPECT_EQ(view->MediaPlayer->Mode() == media::mpPlaying, c.loops) << c.mode;
        view->Free();
    }
}

TEST_F(AviViewTest, PauseInLoopModeStartsTheClipAgain) {
    const std::string clip = WriteClip(16, 12, 10);
    auto* view = new TAVIview(form_);
    view->PlayFile(0, 0, clip, 2);
    Run(200);
    view->MediaPlayer->ClickButton(media::btPause);
    Run(100);
    EXPECT_EQ(view->MediaPlayer->Mode(), media::mpPlaying);
}

TEST_F(AviViewTest, AClipThePlayerCannotOpenShowsNothing) {
    // Sixty-four equal bytes have no RIFF header, so this file exists but is no clip.
    ASSERT_TRUE(mediatools::WriteBytes(folder_ + "/NOISE.AVI", std::vector<uint8_t>(64, 7)));
    for (const std::string& clip : {std::string("MISSING.AVI"), std::string("NOISE.AVI")}) {
        auto* view = new TAVIview(form_);
        view->PlayFile(0, 0, clip, 2);
        EXPECT_FALSE(view->Visible()) << clip;
        // Loop stays off although mode 2 was asked for, since nothing was opened to replay.
        EXPECT_FALSE(view->Loop) << clip;
        EXPECT_FALSE(view->ClipOpen) << clip;
        Run(200);
        view->Free();
    }
}

}  // namespace
}  // namespace scene_test
