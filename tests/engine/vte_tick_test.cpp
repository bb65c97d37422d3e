/*
 * Runs the engine's timer handler by hand and checks what one tick does: it advances the animated
 * objects, repairs the places where objects stood and draws them again over the background. Tests
 * write small pictures, load them into sprites, call Tick and then compare pixels, positions or
 * the Animated lists. An object leaves its Animated list on arrival, which is how the motion tests
 * see the end of a move. The later tests cover trace lines, error boxes opened in mid-tick and
 * Refresh.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/scene_fixture.h"
#include "foundation/bfile.h"
#include "foundation/logerr.h"
#include "platform/ui/timer.h"

namespace scene_test {
namespace {

// Tick calls the handler directly, so a test decides exactly how many ticks run. It goes through
// engine_, so MakeEngine has to come first.
class VteTickTest : public SceneTest {
protected:
    // A: left half red, right half see-through. B: blue but for a see-through last column.
    void WriteOverlapFixture() {
        WritePicture("BMP/A.BMP", 10, 10, [](int x, int) { return x < 5 ? RedColour : Black; });
        // In a mask black means opaque and white means see-through. The picture itself is black
        // wherever its mask is white.
        WritePicture("BMP/MASK/A.BMP", 10, 10, [](int x, int) { return x < 5 ? Black : WhiteColour; });
        WritePicture("BMP/B.BMP", 10, 10, [](int x, int) { return x < 9 ? BlueColour : Black; });
        WritePicture("BMP/MASK/B.BMP", 10, 10, [](int x, int) { return x < 9 ? Black : WhiteColour; });
    }
    void Tick() { engine_->OnTick(engine_->Timer); }
};

TEST_F(VteTickTest, MaskedObjectsAreComposedBackToFrontAndErasedWhereTheyWere) {
    WriteOverlapFixture();
    TVTE& engine = MakeEngine();
    Sprite& a = AddBmp(1);
    ASSERT_TRUE(a.LoadBitmap("BMP\\A.BMP", 0, 0));
    Sprite& b = AddBmp(2);
    // At x 3 B covers columns 3 to 12, blue from 3 to 11 and see-through at 12. It hides A's red
    // at 3 and 4, which is why the checks below look at 1, 4, 7 and 12.
    ASSERT_TRUE(b.LoadBitmap("BMP\\B.BMP", 3, 0));
    // A mask of the same name under BMP/MASK is what makes a loaded picture transparent. C.BMP in
    // the next test has none and stays at 0.
    ASSERT_TRUE(a.Transparent && b.Transparent);

    Tick();
    EXPECT_EQ(Shown(1, 5), ui::clRed);     // A alone
    EXPECT_EQ(Shown(4, 5), ui::clBlue);    // B in front of A's opaque part
    EXPECT_EQ(Shown(7, 5), ui::clBlue);    // B over A's see-through part
    EXPECT_EQ(Shown(12, 5), ui::clWhite);  // B's see-through column shows the background
    EXPECT_EQ(Shown(20, 5), ui::clWhite);

    // B moves: its old place is repaired, A shows again where B covered it.
    b.SetPos(25, 15);
    Tick();
    EXPECT_EQ(Shown(4, 5), ui::clRed);
    EXPECT_EQ(Shown(7, 5), ui::clWhite);
    EXPECT_EQ(Shown(26, 16), ui::clBlue);

    // An asleep object is neither erased nor redrawn; B's last erased place is repaired
    // from the background, which now is green.
    a.Asleep = 1;
    engine.BackgroundObject()->Bitmap->Canvas()->Brush.Color = ui::clLime;
    engine.BackgroundObject()->Bitmap->Canvas()->FillRect(ui::Rect(0, 0, ImageWidth, ImageHeight));
    Tick();
    EXPECT_EQ(Shown(1, 5), ui::clRed);
    EXPECT_EQ(Shown(12, 5), ui::clLime);
    EXPECT_EQ(Shown(26, 16), ui::clBlue);
}

TEST_F(VteTickTest, FixedObjectBecomesBackgroundAndOpaqueObjectIsCopied) {
    WritePicture("BMP/C.BMP", 4, 4, [](int, int) { return GreenColour; });
    TVTE& engine = MakeEngine();
    Sprite& c = AddBmp(1);
    ASSERT_TRUE(c.LoadBitmap("BMP\\C.BMP", 2, 2));
    EXPECT_EQ(c.Transparent, 0);
    Tick();
    EXPECT_EQ(Shown(3, 3), ui::clLime);

    // FixSprite paints the object into the background at its current position, so it has to run
    // before SetPos; afterwards the copy would land at the new place.
    engine.FixSprite(&c);
    c.SetPos(20, 20);
    Tick();
    EXPECT_EQ(Shown(3, 3), ui::clLime);  // repaired from the background, which now holds it
    EXPECT_EQ(Shown(21, 21), ui::clLime);
}

TEST_F(VteTickTest, MovesArriveStopOrJumpAsTheirSpeedSays) {
    // Starting from 0 with target 12, speed 5 gives 5, 10 and then 12, as the last step is cut to
    // the target. A negative speed jumps there on the first tick. Speed 0 never moves and never
    // arrives.
    struct Case {
        int speed;
        int arrivesOnTick;  // 0: never
        std::vector<int> positions;
    } cases[] = {
        {5, 3, {5, 10, 12, 12}},
        {-5, 1, {12, 12, 12, 12}},
        {0, 0, {0, 0, 0, 0}},
        {12, 1, {12, 12, 12, 12}},
    };
    TVTE& engine = MakeEngine();
    for (const Case& c : cases) {
        // Reset drops the last case's object, so id 1 can be added again and takes index 0, the
        // one put into the animated list.
        engine.Reset();
        Sprite& object = AddBmp(1);
        object.Motion = MotionMoveX;
        object.TargetX = 12;
        object.SpeedX = c.speed;
        object.Sync = 0;
        engine.Animated[KindBmp].Insert(0, 0, 1);
        int arrived = 0;
        for (int tick = 1; tick <= 4; ++tick) {
            Tick();
            EXPECT_EQ(object.X, c.positions[size_t(tick - 1)]) << "speed " << c.speed << " tick " << tick;
            EXPECT_EQ(object.PrevX, object.X);
            // Only the first tick that finds the list empty counts as the arrival; later ticks
            // find it empty too.
            if (arrived == 0 && engine.Animated[KindBmp].Count == 0) {
                arrived = tick;
                EXPECT_EQ(object.Sync, 1);
            }
        }
        EXPECT_EQ(arrived, c.arrivesOnTick) << "speed " << c.speed;
        if (c.arrivesOnTick == 0) {
            EXPECT_EQ(object.Sync, 0);
        }
    }
}

TEST_F(VteTickTest, MoveToDoneWhenBothAxesArriveAndHeightChangeStopsAtTarget) {
    WritePicture("BMP/T.BMP", 4, 20, [](int, int) { return RedColour; });
    TVTE& engine = MakeEngine();
    Sprite& mover = AddBmp(1);
    mover.Motion = MotionMoveTo;
    mover.TargetX = 5;
    mover.TargetY = 15;
    mover.Sync = 0;
    Sprite& shrinker = AddBmp(2);
    ASSERT_TRUE(shrinker.LoadBitmap("BMP\\T.BMP", 0, 0));
    shrinker.Motion = MotionHeight;
    shrinker.TargetHeight = 12;
    // For heights a negative speed gives the direction, unlike in the moves above, where it means
    // a jump. The height goes from 20 to 15, and the next step would reach 10, so it stops at 12.
    shrinker.SpeedHeight = -5;
    engine.Animated[KindBmp].Insert(0, 0, 1);
    engine.Animated[KindBmp].Insert(1, 1, 1);

    Tick();
    EXPECT_EQ(mover.X, 5);
    EXPECT_EQ(mover.Y, 5);
    // X arrives on the first tick but Y needs three (5, 10, 15), so Sync must stay 0 until the
    // slower axis is done.
    EXPECT_EQ(mover.Sync, 0);
    EXPECT_EQ(shrinker.Height, 15);
    Tick();
    EXPECT_EQ(shrinker.Height, 12);
    EXPECT_EQ(shrinker.Bitmap->Height(), 12);
    EXPECT_EQ(engine.Animated[KindBmp].Count, 1u);
    Tick();
    EXPECT_EQ(mover.Y, 15);
    EXPECT_EQ(mover.Sync, 1);
    EXPECT_EQ(engine.Animated[KindBmp].Count, 0u);
}

TEST_F(VteTickTest, TraceLinesBracketEveryPhaseWithOptionR) {
    // Taken once, before any tick: the expected lines all carry this count, so the test relies on
    // a clock that stands still while it runs.
    const std::string now = std::to_string(rt::GetTickCount());
    const std::string logPath = folder_ + "/trace.log";
    TLogerr log(logPath, 0x0b);
    TVTE& engine = MakeEngine();
    engine.Log = &log;
    AddBmp(1);
    engine.Animated[KindBmp].Insert(0, 0, 1);

    Tick();  // without option r: nothing
    OptionFlags = OPT_TRACE;
    Tick();
    // Closing the log first makes sure that its lines are in the file before it is read back.
    log.Close();
    std::ifstream in(logPath);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "start " + now + "\nbkg (1) " + now + "\nsprite start (1) " + now + "\nsprite end (1) " +
                              now + "\nend " + now + "\n");
}

TEST_F(VteTickTest, TransparentObjectWithoutMaskIsSkippedAndReportedOnceUnderOptionD) {
    WritePicture("BMP/N.BMP", 4, 4, [](int, int) { return RedColour; });
    TVTE& engine = MakeEngine();
    Sprite& object = AddBmp(1);
    ASSERT_TRUE(object.LoadBitmap("BMP\\N.BMP", 0, 0));
    object.Transparent = 1;  // as a context file may hold it
    engine.Timer->SetEnabled(true);

    Tick();
    // Without the debug option the object is skipped silently, and that silent skip does not use
    // up the one report expected below.
    EXPECT_TRUE(boxes_.calls.empty());
    OptionFlags = OPT_DEBUG;
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(boxes_.calls.size(), 1u);
    EXPECT_EQ(Shown(1, 1), ui::clWhite);
    EXPECT_TRUE(engine.Timer->Enabled());
}

TEST_F(VteTickTest, ABoxOpenedInsideTheTickMayEmptyTheScene) {
    WritePicture("BMP/N.BMP", 4, 4, [](int, int) { return RedColour; });
    TVTE& engine = MakeEngine();
    for (int id : {1, 2, 3}) {
        Sprite& object = AddBmp(id);
        ASSERT_TRUE(object.LoadBitmap("BMP\\N.BMP", 0, 0));
        object.Transparent = 1;
        engine.Animated[KindBmp].Insert(0, engine.FindIndex(id, KindBmp), 1);
    }
    OptionFlags = OPT_DEBUG;
    int shown = 0;
    // The hook runs in the middle of OnTick and removes the three objects the tick still has to go
    // through. Only one box may appear, because objects 2 and 3 are gone before their turn, and
    // the tick must not use their old indexes.
    ui::SetSystemBoxHook([&](const ui::SystemBoxCall&) {
        ++shown;
        engine.ClearSprites();
        return ui::IDOK;
    });
    Tick();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(engine.ObjectIds[KindBmp].Count, 0u);
    Tick();
}

TEST_F(VteTickTest, RefreshReloadsPicturesOnlyWhenTheSceneIsReady) {
    WritePicture("BMP/R.BMP", 2, 2, [](int, int) { return RedColour; });
    TVTE& engine = MakeEngine();
    Sprite& object = AddBmp(1);
    ASSERT_TRUE(object.LoadBitmap("BMP\\R.BMP", 0, 0));
    engine.FillBackground(ui::clRed);
    Sprite* background = engine.BackgroundObject();
    background->Bitmap->Canvas()->SetPixel(0, 0, ui::clBlue);
    // The file changes after loading, so a green pixel later proves that Refresh read it again.
    // With Ready at 0 Refresh answers false and keeps the red picture.
    WritePicture("BMP/R.BMP", 2, 2, [](int, int) { return GreenColour; });

    engine.Ready = 0;
    EXPECT_FALSE(engine.Refresh());
    EXPECT_EQ(object.Bitmap->Canvas()->GetPixel(0, 0), ui::clRed);
    engine.Ready = 1;
    EXPECT_TRUE(engine.Refresh());
    EXPECT_EQ(object.Bitmap->Canvas()->GetPixel(0, 0), ui::clLime);
    // Refresh fills the background again with the colour last given to FillBackground, so the blue
    // pixel set by hand is gone.
    EXPECT_EQ(background->Bitmap->Canvas()->GetPixel(0, 0), ui::clRed);
}

}  // namespace
}  // namespace scene_test
