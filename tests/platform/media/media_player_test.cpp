/*
 * Tests the media player control on a real form, with a clock the test moves by hand. Advancing
 * the clock moves the play, while notices wait in the event loop until ProcessMessages runs; Run
 * does both, and some tests do them apart to see the difference. What is painted is checked by
 * grabbing the widget and comparing pixels with the pattern the clip was made from. The fixture
 * collects the value of each notice, unless a test puts in a handler of its own.
 */
#include "platform/media/media_player.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>
#include <vector>

#include "platform/runtime/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/panel.h"
#include "platform/ui/ui_test_support.h"
#include "support/temp_folder.h"
#include "tools/media/avi_writer.h"
#include "tools/media/wav_writer.h"

namespace {

using media::TMediaPlayer;

constexpr int ClipWidth = 40;
constexpr int ClipHeight = 30;
constexpr int ClipFrames = 6;  // at 10 frames a second: 100 ms each

class MediaPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before the first widget is made.
        ui::test::EnsureTestApplication();
        clipPath_ = dir_.Host("clip.avi");
        const std::vector<uint8_t> avi =
            mediatools::MakeAvi(mediatools::PatternClip(ClipWidth, ClipHeight, ClipFrames));
        ASSERT_TRUE(mediatools::WriteBytes(clipPath_, avi));
        form_ = new ui::TForm(ui::Application);
        form_->SetBounds(0, 0, 300, 200);
        // The form owns the player, so freeing the form in TearDown frees both.
        player_ = new TMediaPlayer(form_);
        player_->SetParent(form_);
        player_->SetFileName(clipPath_);
        player_->OnNotify = [this](ui::TObject* sender) {
            EXPECT_EQ(sender, player_);
            // The handler gets only the sender, so the result has to be read from the player while
            // the notice is being handled.
            notices_.push_back(player_->NotifyValue());
        };
    }
    void TearDown() override {
        // The form is null when SetUp stopped early because the clip could not be written;
        // TearDown runs even then.
        if (form_ != nullptr) form_->Free();
        ui::Application->ProcessMessages();
    }

    // Frame `index` of the fixture drawn at the rectangle, sampled at each quadrant's middle.
    static std::string Mismatch(QWidget* widget, const ui::TRect& at, int index) {
        const QImage image = widget->grab().toImage();
        for (int qy = 0; qy < 2; ++qy)
            for (int qx = 0; qx < 2; ++qx) {
                // The middle of each quadrant in clip pixels: x is 10 or 30, y is 7 or 22. Such
                // points keep away from the edges, where scaling could mix colours.
                const int fx = ClipWidth / 4 + qx * ClipWidth / 2;
                const int fy = ClipHeight / 4 + qy * ClipHeight / 2;
                // Maps the clip point into the target rectangle: in one 80 pixels wide that starts
                // at 0, clip x 10 is sampled at 20.
                const int x = at.Left + fx * at.Width() / ClipWidth;
                const int y = at.Top + fy * at.Height() / ClipHeight;
                const auto want = mediatools::PatternColour(ClipWidth, ClipHeight, index, fx, fy);
                const QColor got = image.pixelColor(x, y);
                if (got.red() != want.r || got.green() != want.g || got.blue() != want.b)
                    return "at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(got.red()) +
                           "," + std::to_string(got.green()) + "," + std::to_string(got.blue());
            }
        // An empty text means all four samples match; otherwise the text names the first wrong
        // pixel and its colour, which then appears in the failed expectation.
        return "";
    }

    void Run(int64_t ms) {
        rt::AdvanceClock(ms);
        ui::Application->ProcessMessages();
    }

    orv_test::TempFolder dir_;
    std::string clipPath_;
    ui::TForm* form_ = nullptr;
    TMediaPlayer* player_ = nullptr;
    std::vector<media::TMPNotifyValues> notices_;
};

TEST_F(MediaPlayerTest, OpenGivesTheClipsFrameSizeAndLength) {
    ASSERT_TRUE(player_->Open());
    EXPECT_EQ(player_->DisplayRect(), ui::Rect(0, 0, ClipWidth, ClipHeight));
    EXPECT_EQ(player_->Length(), ClipFrames);
    EXPECT_EQ(player_->Position(), 0);
    EXPECT_EQ(player_->Mode(), media::mpStopped);
    EXPECT_EQ(player_->Error(), media::mpeNone);
}

TEST_F(MediaPlayerTest, OpenFailsCleanlyForMissingAndUndecodableFiles) {
    const std::string sound = dir_.Host("sound.avi");
    ASSERT_TRUE(
        mediatools::WriteBytes(sound, mediatools::MakeWav({1, 8000, 8}, mediatools::MakeTone({1, 8000, 8}, 50))));
    const struct {
        std::string file;
        media::TMPError error;
    } cases[] = {
        {dir_.Host("missing.avi"), media::mpeFileNotFound}, {sound, media::mpeCannotPlay}, {"", media::mpeNoFileName}};
    for (const auto& c : cases) {
        // The good clip is opened first in each round, so that the failed Open has something to
        // close: the mode and length below must not be left over from it.
        ASSERT_TRUE(player_->Open());
        player_->SetFileName(c.file);
        EXPECT_FALSE(player_->Open()) << c.file;
        EXPECT_EQ(player_->Error(), c.error) << c.file;
        EXPECT_FALSE(player_->ErrorMessage().empty());
        EXPECT_EQ(player_->Mode(), media::mpNotReady);
        EXPECT_EQ(player_->Length(), 0);
        // Puts the good name back for the Open at the start of the next round.
        player_->SetFileName(clipPath_);
    }
    // A command on a player with nothing open fails and says so through its notice.
    player_->SetFileName(dir_.Host("missing.avi"));
    player_->Open();
    player_->SetNotify(true);
    player_->Play();
    // Play has already failed here, but the notice is queued and not sent from inside the command,
    // so the list stays empty until messages are processed.
    EXPECT_TRUE(notices_.empty());
    ui::Application->ProcessMessages();
    EXPECT_EQ(notices_, (std::vector<media::TMPNotifyValues>{media::nvFailure}));
}

TEST_F(MediaPlayerTest, PlayPaintsEachFrameIntoTheDisplayAndNotifiesOnceAtTheEnd) {
    auto* display = new ui::TPanel(form_);
    display->SetParent(form_);
    display->SetBounds(8, 8, 100, 80);
    player_->SetDisplay(display);
    ASSERT_TRUE(player_->Open());
    player_->Play();
    player_->SetNotify(true);
    EXPECT_EQ(player_->Mode(), media::mpPlaying);
    for (int i = 0; i < ClipFrames; ++i) {
        EXPECT_EQ(player_->Position(), i);
        EXPECT_EQ(Mismatch(display->ClientWidget(), player_->DisplayRect(), i), "") << "frame " << i;
        // The last frame gets 99 ms, which leaves the clock at 599, one short of the end, so that
        // the end can be tested apart from the event loop.
        Run(i + 1 < ClipFrames ? 100 : 99);
    }
    EXPECT_TRUE(notices_.empty());
    rt::AdvanceClock(1);  // the end of the last frame
    // Moving the clock is enough to stop the play; only the notice still waits.
    EXPECT_EQ(player_->Mode(), media::mpStopped);
    EXPECT_EQ(player_->Position(), ClipFrames);
    EXPECT_TRUE(notices_.empty()) << "the notice must wait for the event loop";
    ui::Application->ProcessMessages();
    EXPECT_EQ(notices_, (std::vector<media::TMPNotifyValues>{media::nvSuccessful}));
    Run(1000);
    EXPECT_EQ(notices_.size(), 1u);
    // The last picture stays on the display after the end, though the position is already behind
    // it.
    EXPECT_EQ(Mismatch(display->ClientWidget(), player_->DisplayRect(), ClipFrames - 1), "");
}

// The main window plays a scene's clip without arming a notice and hides the player when
// it is told the play ended: a play reports its end unless the caller chose otherwise.
TEST_F(MediaPlayerTest, APlayNotifiesItsEndUnlessTheCallerSaidNo) {
    for (bool chooseNo : {false, true}) {
        SCOPED_TRACE(chooseNo ? "Notify false before Play" : "Notify never set");
        notices_.clear();
        ASSERT_TRUE(player_->Open());
        ui::Application->ProcessMessages();
        EXPECT_TRUE(notices_.empty()) << "an opening notifies only when armed";
        // An explicit false counts as the caller's choice and silences the next play, unlike a
        // Notify that was never set. The Open at the top of the round comes before it, so it
        // cannot undo the choice.
        if (chooseNo) player_->SetNotify(false);
        player_->Play();
        for (int i = 0; i < ClipFrames; ++i) Run(100);
        ui::Application->ProcessMessages();
        EXPECT_EQ(player_->Mode(), media::mpStopped);
        EXPECT_EQ(notices_.size(), chooseNo ? 0u : 1u);
    }
}

TEST_F(MediaPlayerTest, WithoutADisplayThePlayerShowsTheClipScaledToItsRectangle) {
    ASSERT_TRUE(player_->Open());
    // Twice the clip's size each way, so Mismatch checks scaled pixels here instead of a
    // one-to-one copy.
    player_->SetBounds(0, 0, 2 * ClipWidth, 2 * ClipHeight);
    player_->SetDisplayRect(ui::Rect(0, 0, 2 * ClipWidth, 2 * ClipHeight));
    player_->Step();
    EXPECT_EQ(Mismatch(player_->Widget(), player_->DisplayRect(), 1), "");
}

TEST_F(MediaPlayerTest, ALoopingCallerReplaysFromTheNotice) {
    int replays = 0;
    // Takes the place of the fixture's handler, so notices_ stays empty in this test and the
    // replays are counted instead.
    player_->OnNotify = [&](ui::TObject*) {
        ++replays;
        player_->Play();
        // Arms the play just started, so that its end, or a button that interrupts it, calls this
        // handler again.
        player_->SetNotify(true);
    };
    ASSERT_TRUE(player_->Open());
    player_->Play();
    player_->SetNotify(true);
    // 1800 ms, the length of three plays.
    for (int t = 0; t < 3 * ClipFrames; ++t) Run(100);
    EXPECT_GE(replays, 2);
    EXPECT_EQ(player_->Mode(), media::mpPlaying);
    // A button that interrupts the play notifies as well, so the loop goes on.
    const int before = replays;
    player_->ClickButton(media::btPause);
    // Paused for the moment: the handler that starts the play again runs only when the event loop
    // delivers the notice.
    EXPECT_EQ(player_->Mode(), media::mpPaused);
    ui::Application->ProcessMessages();
    EXPECT_EQ(replays, before + 1);
    EXPECT_EQ(player_->Mode(), media::mpPlaying);
}

TEST_F(MediaPlayerTest, TransportCommandsMoveByFrames) {
    // No Open is called in this test; with this set, the first command does it.
    player_->SetAutoOpen(true);
    player_->Step();  // opens the file first
    EXPECT_EQ(player_->Position(), 1);
    // Step and Back now move three frames at a time: 1 to 4 and back to 1.
    player_->SetFrames(3);
    player_->Step();
    EXPECT_EQ(player_->Position(), 4);
    player_->Back();
    EXPECT_EQ(player_->Position(), 1);
    player_->Next();
    // Next goes to the end, position 6, which has no picture of its own, so the current frame
    // remains the last, index 5.
    EXPECT_EQ(player_->Position(), ClipFrames);
    EXPECT_EQ(player_->CurrentFrame().index, ClipFrames - 1);
    player_->Previous();
    EXPECT_EQ(player_->Position(), 0);
    player_->SetPosition(2);
    EXPECT_EQ(player_->CurrentFrame().index, 2);
    // The play goes on from position 2 and does not start over, so 100 ms lead to 3.
    player_->Play();
    Run(100);
    EXPECT_EQ(player_->Position(), 3);
    player_->Stop();
    // Time for three more frames passes after Stop, and the position must not move.
    Run(300);
    EXPECT_EQ(player_->Position(), 3);
    EXPECT_EQ(player_->Mode(), media::mpStopped);
}

TEST_F(MediaPlayerTest, ThePlayersButtonsRunTheirCommands) {
    ASSERT_TRUE(player_->Open());
    player_->SetVisibleButtons(media::ButtonBit(media::btPlay) | media::ButtonBit(media::btStep));
    // Finds a button by its tooltip and clicks it as a user would. A missing one is reported
    // without ending the test, as a fatal assertion would only leave the lambda.
    auto press = [&](const char* tip) {
        for (QToolButton* b : player_->Widget()->findChildren<QToolButton*>())
            if (b->toolTip() == tip) {
                EXPECT_FALSE(b->isHidden()) << tip;
                b->click();
                return;
            }
        ADD_FAILURE() << "no button " << tip;
    };
    press("Step");
    EXPECT_EQ(player_->Position(), 1);
    press("Play");
    EXPECT_EQ(player_->Mode(), media::mpPlaying);
    int shown = 0;
    // The form is never shown here, so isVisible would be false for all the buttons; isHidden
    // tells which ones were hidden on purpose.
    for (QToolButton* b : player_->Widget()->findChildren<QToolButton*>()) shown += b->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, 2);
}

TEST_F(MediaPlayerTest, AQueuedNoticeIsDroppedWithItsPlayer) {
    ASSERT_TRUE(player_->Open());
    player_->SetNotify(true);
    // Nothing plays, so the armed notice goes to this command and is queued. The player is freed
    // before the loop runs, and a late delivery would call a handler that reads the freed player.
    player_->Stop();
    player_->Free();
    ui::Application->ProcessMessages();
    EXPECT_TRUE(notices_.empty());
}

}  // namespace
