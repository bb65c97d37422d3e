// Videos, the magnifier and framed masks run from assembled scripts.
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include "engine/avi.h"
#include "engine/script_fixture.h"
#include "platform/media/media_player.h"
#include "platform/ui/application.h"
#include "tools/media/avi_writer.h"
#include "tools/media/wav_writer.h"

namespace script_test {
namespace {

// Adds to the script fixture a 10 by 8 picture, whose size the zoom results are computed from, and
// a clip 16 pixels wide for the video tests.
class ScriptMediaTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        WritePlainPicture("CAR", 10, 8, scene_test::RedColour);
        temp_.MakeDirs("AVI");
        EXPECT_TRUE(mediatools::WriteBytes(temp_.Host("AVI/CLIP.AVI"),
                                           mediatools::MakeAvi(mediatools::PatternClip(16, 12, 3))));
    }
};

// The number after the slash is the kind, 3 for videos. Of the four instructions only the first
// makes an object; the second and third each show a box, and the unknown mode is dropped without
// one.
TEST_F(ScriptMediaTest, VideoObjects) {
    TVTE& engine = Run("S01",
                       "Avi \"CLIP\",-7,8,ASYNC @20/3\n"
                       "Avi \"CLIP\",0,0,ASYNC @20/3\n"  // the id exists
                       "Avi \"NONE\",0,0,ASYNC @21/3\n"  // no clip: nothing made
                       "Avi \"CLIP\",0,0,9 @22/3\n");    // no such mode: ignored
    RunToEnd();
    ui::Application->ProcessMessages();
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_EQ(shown_[0].text, "duplicate CLIP/20/Avi/S01/0");
    EXPECT_EQ(shown_[1].text, "no picture AVI\\NONE.AVI");
    const Sprite* video = engine.FindObject(20, KindAvi);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->Kind, KindAvi);
    EXPECT_EQ(video->Motion, 82);
    // The minus sign is not kept in the position: -7 is stored as 7, and the video window stands
    // there too.
    EXPECT_EQ(video->X, 7);
    EXPECT_STREQ(video->BitmapName, "AVI\\CLIP.AVI");
    ASSERT_NE(video->VideoWindow, nullptr);
    EXPECT_EQ(video->VideoWindow->Left(), 7);
    // Unlike a Bmp whose picture is missing, a video without its clip leaves no entry.
    EXPECT_EQ(engine.FindIndex(21, KindAvi), -1);
    EXPECT_EQ(engine.FindIndex(22, KindAvi), -1);

    WriteScript("S02", "ClearAllAvi\n");
    // Opening another script at top level keeps the objects, so it is ClearAllAvi that empties the
    // list.
    engine.Open("S02", -1);
    RunToEnd();
    EXPECT_EQ(engine.ObjectIds[KindAvi].Count, 0u);
}

// Without ASYNC the clip plays in the player handed over by SetPlayer, which must happen before
// the script runs. The player starts hidden, so its visibility afterwards comes from the
// instruction, and its width of 16 comes from the clip.
TEST_F(ScriptMediaTest, ClipInTheMainWindowsPlayer) {
    auto* player = new media::TMediaPlayer(form_);
    player->SetParent(form_);
    player->SetVisible(false);
    TVTE& engine = MakeEngine();
    engine.SetPlayer(player);
    Run("S01", "Avi \"CLIP\",5,6 @0/0\n");
    RunToEnd();
    EXPECT_TRUE(shown_.empty()) << "the instruction's object is not used";
    EXPECT_EQ(player->FileName(), "AVI\\CLIP.AVI");
    EXPECT_TRUE(player->Visible());
    EXPECT_EQ(player->Left(), 5);
    EXPECT_EQ(player->Top(), 6);
    EXPECT_EQ(player->Width(), 16);
    EXPECT_EQ(player->Mode(), media::mpPlaying);

    // Leaving the scene before the clip's end ends the clip and hides the player.
    engine.Reset();
    EXPECT_FALSE(player->Visible());
    EXPECT_NE(player->Mode(), media::mpPlaying);
    // Messages still queued for the stopped clip are handled now; they must not bring the player
    // back.
    ui::Application->ProcessMessages();
    EXPECT_FALSE(player->Visible());
}

// Zoom enlarges the object's own 10 by 8 picture: 2.5 gives 25 by 20. ZoomBmp takes the size from
// the other picture: BIG is 20 by 30, so 0.5 gives 10 by 15.
TEST_F(ScriptMediaTest, ZoomSizes) {
    WritePlainPicture("BIG", 20, 30, scene_test::BlueColour);
    TVTE& engine = Run("S01", "Bmp \"CAR\",0,0 @1/2\nZoom 2.5 @1/2\n"
                              "Bmp \"CAR\",0,0 @2/2\nZoomBmp \"BIG\",0.5 @2/2\nZoomBmp \"NONE\",3.0 @2/2\n");
    RunToEnd();
    const Sprite* one = engine.FindObject(1, KindBmp);
    EXPECT_EQ(one->ZoomHeight, 20);
    EXPECT_EQ(one->ZoomWidth, 25);
    EXPECT_STREQ(one->ZoomName, "BMP\\CAR.BMP");
    EXPECT_TRUE(bool(one->Image->OnMouseDown));
    const Sprite* two = engine.FindObject(2, KindBmp);
    EXPECT_EQ(two->ZoomHeight, 15) << "a missing picture keeps the old size";
    EXPECT_EQ(two->ZoomWidth, 10);
}

// Left held on a magnified object, the middle button pressed and released over another,
// left released there: the magnifier shows while left is held and closes with it.
TEST_F(ScriptMediaTest, AMagnifierClosesWithItsLeftButtonWhateverWasPressedMeanwhile) {
    TVTE& engine = Run("S01", "Bmp \"CAR\",10,20 @1/2\nZoom 2 @1/2\nBmp \"CAR\",60,20 @2/2\n");
    RunToEnd();
    // childAt finds only visible widgets, so the form has to be shown before the lookup below.
    form_->Show();
    Sprite* magnified = engine.FindObject(1, KindBmp);
    QWidget* scene = magnified->Image->Parent()->ClientWidget();
    // The first picture covers x 10 to 19 and y 20 to 27, the second x 60 to 69 on the same rows,
    // so each point lies near the middle of its picture.
    const QPoint onMagnified(15, 24), onOther(65, 24);
    QWidget* under = scene->childAt(onMagnified) != nullptr ? scene->childAt(onMagnified) : scene;
    // Qt gives every event to the widget of the first press.
    const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint at) {
        // The points are in scene coordinates, but a mouse event carries positions relative to its
        // receiver.
        const QPoint inside = under->mapFrom(scene, at);
        QMouseEvent event(type, QPointF(inside), QPointF(under->mapToGlobal(inside)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(under, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, onMagnified);
    ASSERT_NE(magnified->Magnifier, nullptr);
    // Qt's held buttons describe the state after the event: both on this press, and left alone on
    // the release that follows.
    send(QEvent::MouseButtonPress, Qt::MiddleButton, Qt::LeftButton | Qt::MiddleButton, onOther);
    send(QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::LeftButton, onOther);
    EXPECT_NE(magnified->Magnifier, nullptr);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, onOther);
    EXPECT_EQ(magnified->Magnifier, nullptr);
}

TEST_F(ScriptMediaTest, MaskWithFramesLoadsThemBesideThePicture) {
    // The frames are files named FLAME#00 to FLAME#02. They fill Digits from index 0, so entry 2
    // is set and entry 3 stays empty.
    for (int i = 0; i < 3; ++i) WritePlainPicture("FLAME#0" + std::to_string(i), 10, 8, scene_test::GreenColour);
    TVTE& engine = Run("S01", "Bmp \"CAR\",0,0 @1/2\nMask \"FLAME\",1 @1/2\nBmpExist 1 -> 0\n");
    RunToEnd();
    const Sprite* lamp = engine.FindObject(1, KindBmp);
    EXPECT_EQ(lamp->Motion, 52);
    EXPECT_STREQ(lamp->ZoomName, "BMP\\FLAME.BMP");
    EXPECT_TRUE(bool(lamp->Digits[2]));
    EXPECT_FALSE(bool(lamp->Digits[3]));
    // A daemon holds neither later commands nor the end of the script, so RunToEnd returns while
    // the frames keep changing.
    EXPECT_EQ(lamp->Daemon, 1);
    EXPECT_EQ(Frame(), std::vector<std::string>{"TRUE"});
}

TEST_F(ScriptMediaTest, PictureBoxesLeaveTheScriptRunning) {
    int offsetWhileShown = -1;
    // The modal hook calls this while the box is open, so the tick reaches the engine in the
    // middle of Display. The start value of -1 would remain if no box appeared.
    onBox_ = [&] {
        Ticks(1);
        offsetWhileShown = engine_->Script->Offset();
    };
    Run("S01", "Display \"CAR\"\nBmpExist 1 -> 0\nDisplay \"..\\\\..\\\\CAR\"\n");
    RunToEnd();
    ASSERT_EQ(shown_.size(), 1u) << "an unconfined name shows nothing";
    EXPECT_GT(offsetWhileShown, 0);
    EXPECT_EQ(Frame(), std::vector<std::string>{"FALSE"});
}

}  // namespace
}  // namespace script_test
