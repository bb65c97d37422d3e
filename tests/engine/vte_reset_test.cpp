/*
 * Tests the scene engine's bookkeeping after construction, after Reset and as objects are added,
 * looked up and dropped, then its background calls and its end-of-script check. A test gets its
 * engine from MakeEngine, changes public state by hand and reads the result back. ObjectIds,
 * ZOrder and Animated are tables per kind, and an Animated list holds the object's index within
 * its kind, not its id. Pixel checks compare the colours that Shown returns.
 */
#include <gtest/gtest.h>

#include "engine/scene_fixture.h"
#include "foundation/crypt.h"
#include "foundation/messages.h"
#include "foundation/numeric_key.h"
#include "platform/ui/screen.h"
#include "platform/ui/timer.h"
#include "platform/ui/track_bar.h"

namespace scene_test {
namespace {

using VteResetTest = SceneTest;

TEST_F(VteResetTest, ResetRegistersTheFixedObjectsAndStopsTheTimer) {
    // The two fixed ids are pinned to the hashes of these names, so a change to HashText or to
    // either name breaks the constants here first.
    EXPECT_EQ(HashText("Background", 4001), uint32_t(BackgroundId));
    EXPECT_EQ(HashText("Panel", 4001), uint32_t(PanelId));
    TVTE& engine = MakeEngine();

    EXPECT_EQ(engine.ObjectIds[KindBackground].Count, 1u);
    EXPECT_EQ(engine.ObjectIds[KindBackground].At(0), BackgroundId);
    EXPECT_EQ(engine.ObjectIds[KindPanel].Count, 1u);
    EXPECT_EQ(engine.ObjectIds[KindPanel].At(0), PanelId);
    EXPECT_EQ(engine.ZOrder[KindBackground].Count, 1u);
    EXPECT_EQ(engine.ZOrder[KindPanel].Count, 1u);
    for (int kind : {KindBmp, KindAvi, KindVar}) {
        EXPECT_EQ(engine.ObjectIds[kind].Count, 0u) << kind;
        EXPECT_EQ(engine.ZOrder[kind].Count, 0u) << kind;
    }
    EXPECT_FALSE(engine.Timer->Enabled());
    EXPECT_EQ(engine.Timer->Interval(), 50u);
    EXPECT_EQ(engine.ReadCount, 0);
    EXPECT_EQ(engine.Ready, 1);
    EXPECT_EQ(engine.Messages->Modulus, uint32_t(NumericKey));
    // The size is asserted, not just expected, because the next lines index the vector and a
    // shorter one would be read past its end.
    ASSERT_EQ(engine.Messages->ArgFormats.size(), 12u);
    EXPECT_EQ(engine.Messages->ArgFormats[5], "%s %d %s %s %d");
    EXPECT_EQ(engine.Messages->ArgFormats[0], "");

    Sprite* background = engine.FindObject(BackgroundId, KindBackground);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->Bitmap->Width(), ImageWidth);
    EXPECT_EQ(background->Bitmap->Height(), ImageHeight);
    EXPECT_EQ(background->Color, ui::clWhite);
    EXPECT_EQ(SceneImage, image_);
    Sprite* panel = engine.FindObject(PanelId, KindPanel);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Control, panel_);
    EXPECT_EQ(panel->X, 5);
    EXPECT_EQ(panel->Y, 100);
    EXPECT_EQ(panel->Width, 120);
    EXPECT_EQ(panel->TargetHeight, 30);

    // The scene's parent is set by the first object beyond the fixed ones, and kept.
    EXPECT_EQ(SceneParent, nullptr);
    AddBmp(7);
    EXPECT_EQ(SceneParent, form_);

    // A second reset keeps the fixed objects and drops everything else.
    engine.ReadCount = 4;
    // The timer and ReadCount are put out of their reset state first, so the checks after the
    // second Reset can't pass merely because nothing had changed.
    engine.Timer->SetEnabled(true);
    engine.Reset();
    // Comparing pointers shows that Reset keeps the same Sprite, not a new one under the same id,
    // so pointers to the fixed objects stay valid across it.
    EXPECT_EQ(engine.FindObject(BackgroundId, KindBackground), background);
    EXPECT_EQ(engine.FindObject(PanelId, KindPanel), panel);
    EXPECT_EQ(engine.FindObject(7, KindBmp), nullptr);
    EXPECT_EQ(engine.ObjectIds[KindBmp].Count, 0u);
    EXPECT_EQ(engine.ReadCount, 0);
    EXPECT_FALSE(engine.Timer->Enabled());
}

TEST_F(VteResetTest, ConstructionRegistersTheProgramsCursorsFrom30On) {
    tools::bmp::RgbImage picture;
    picture.Width = picture.Height = 8;
    picture.Pixels.assign(64, Black);
    std::filesystem::create_directories(folder_ + "/CURSORS");
    for (const char* name : {"curs01", "curs50"})
        ASSERT_TRUE(tools::bmp::WriteFile(folder_ + "/CURSORS/" + name + ".cur",
                                          tools::bmp::EncodeCursor(picture, WhiteColour, 1, 1)));
    // The folder must be set before MakeEngine, because construction loads the cursors. The file
    // number maps to 30 + n - 1: curs01 lands at 30 and curs50 at 79. Index 31 would be curs02,
    // which was not written, so it stays null.
    ui::SetCursorResourceFolder(folder_ + "/CURSORS");
    ui::Screen->Reset();
    MakeEngine();
    EXPECT_NE(ui::Screen->Cursors(30), nullptr);
    EXPECT_NE(ui::Screen->Cursors(79), nullptr);
    EXPECT_EQ(ui::Screen->Cursors(31), nullptr);
    ui::Screen->Reset();
}

TEST_F(VteResetTest, MissingControlsMakeNoFixedObjectsAndEveryCallCopes) {
    TVTE& engine = MakeEngine(false, false);
    EXPECT_EQ(engine.BackgroundObject(), nullptr);
    EXPECT_EQ(engine.PanelObject(), nullptr);
    // The id is registered even though no object was made for it, so a used slot in ObjectIds does
    // not prove that an object exists.
    EXPECT_EQ(engine.ObjectIds[KindBackground].At(0), BackgroundId);

    Sprite& object = AddBmp(3);
    object.Motion = MotionMoveX;
    object.TargetX = 10;
    engine.Animated[KindBmp].Insert(0, 0, 1);
    engine.OnTick(engine.Timer);
    engine.FillBackground(ui::clRed);
    engine.SetBackgroundSize(10, 10, ui::clRed);
    engine.RestoreBackground();
    engine.FixSprite(&object);
    EXPECT_TRUE(engine.Refresh());
    // One tick moves the object from 0 by its default speed of 5 towards 10. Neither Refresh nor
    // the background calls move it any further.
    EXPECT_EQ(object.X, 5);
}

TEST_F(VteResetTest, ObjectLookupsRefuseBadIdsKindsAndFullKinds) {
    TVTE& engine = MakeEngine();
    EXPECT_EQ(engine.FindObject(-1, KindBackground), nullptr);
    EXPECT_EQ(engine.FindObject(BackgroundId, -1), nullptr);
    EXPECT_EQ(engine.FindObject(BackgroundId, 5), nullptr);
    EXPECT_EQ(engine.FindIndex(PanelId, KindPanel), 0);

    for (int id = 0; id < SlotsPerKind; ++id) ASSERT_EQ(engine.RegisterId(KindAvi, 1000 + id), id);
    // With the kind full, RegisterId answers -1 and CreateObject null, and the failed attempts
    // leave ZOrder at SlotsPerKind entries.
    EXPECT_EQ(engine.RegisterId(KindAvi, 5000), -1);
    EXPECT_EQ(engine.CreateObject(KindAvi, 5000), nullptr);
    EXPECT_EQ(engine.FindIndex(5000, KindAvi), -1);
    EXPECT_EQ(engine.ZOrder[KindAvi].Count, unsigned(SlotsPerKind));

    // A freed index is taken again first.
    engine.ObjectIds[KindAvi].SetAt(4, -1);
    // A slot holding -1 is free, so a search for id -1 has to be refused outright or it would
    // match the slot just freed.
    EXPECT_EQ(engine.FindObject(-1, KindAvi), nullptr);
    EXPECT_EQ(engine.RegisterId(KindAvi, 5000), 4);
}

TEST_F(VteResetTest, ResetFreesGaugesAndClearSpritesEmptiesAnimatedLists) {
    TVTE& engine = MakeEngine();
    Sprite& object = AddBmp(9);
    (void)object;
    engine.Animated[KindBmp].Insert(0, 0, 1);
    engine.Animated[KindBackground].Insert(0, 0, 1);
    engine.ClearSprites();
    EXPECT_EQ(engine.Animated[KindBmp].Count, 0u);
    // ClearSprites empties the list of the bitmap kind but leaves the background's animation entry
    // and object in place.
    EXPECT_EQ(engine.Animated[KindBackground].Count, 1u);
    EXPECT_EQ(engine.ObjectAt(KindBmp, 0), nullptr);
    EXPECT_NE(engine.BackgroundObject(), nullptr);

    auto* gauge = new ui::TTrackBar(form_);
    // The weak token tells whether the gauge was destroyed without touching it: Reset deletes the
    // gauge, so the raw pointer must not be used afterwards.
    std::weak_ptr<void> alive = gauge->AliveToken();
    engine.Gauges[0] = gauge;
    engine.GaugeObjects.Insert(0, 0, 1);
    engine.Reset();
    EXPECT_TRUE(alive.expired());
    EXPECT_EQ(engine.Gauges[0], nullptr);
    EXPECT_EQ(engine.GaugeObjects.Count, 0u);
}

TEST_F(VteResetTest, BackgroundCallsFillResizeAndRestoreThePictureShownBeforeTheScene) {
    image_->Canvas()->Brush.Color = ui::clBlue;
    image_->Canvas()->FillRect(ui::Rect(0, 0, ImageWidth, ImageHeight));
    TVTE& engine = MakeEngine();

    engine.SetBackgroundSize(20, 10, ui::clRed);
    EXPECT_EQ(engine.BackgroundObject()->Bitmap->Width(), 20);
    EXPECT_EQ(engine.BackgroundObject()->Color, ui::clRed);
    // The resized background covers x 0 to 19 and y 0 to 9, so (19, 9) is its last pixel. (25, 15)
    // lies outside and keeps the earlier blue.
    EXPECT_EQ(Shown(19, 9), ui::clRed);
    EXPECT_EQ(Shown(25, 15), ui::clBlue);

    engine.RestoreBackground();
    EXPECT_EQ(Shown(0, 0), ui::clBlue);
    EXPECT_EQ(Shown(19, 9), ui::clBlue);
}

TEST_F(VteResetTest, IsAtEndWhenReadyAndTheCursorStandsAtTheScriptsEnd) {
    TVTE& engine = MakeEngine();
    EXPECT_FALSE(engine.IsAtEnd());  // no script read yet
    TMFile& script = *engine.Script;
    script.Buffer = std::make_unique<char[]>(4);
    script.Size = 4;
    // Whence 0 counts from the start, 1 from the cursor and 2 backwards from the end. The rows run
    // in order and each starts where the last one stopped: 1 back from the end gives 3, two less
    // gives 1, and two less again would be -1, so it is refused and the cursor stays. Offset 4,
    // the size, is allowed and 5 is not. The last row must leave the cursor at the end for the
    // IsAtEnd check that follows.
    const struct {
        int32_t offset;
        int whence;
        int result;
        int32_t at;
    } seeks[] = {{4, 0, 1, 4}, {5, 0, 0, 4}, {-1, 0, 0, 4}, {1, 2, 1, 3}, {-2, 1, 1, 1}, {-2, 1, 0, 1}, {0, 2, 1, 4}};
    script.Cursor = script.Buffer.get();
    for (const auto& s : seeks) {
        EXPECT_EQ(script.Seek(s.offset, s.whence), s.result) << s.offset << "," << s.whence;
        EXPECT_EQ(script.Offset(), s.at) << s.offset << "," << s.whence;
    }
    EXPECT_TRUE(engine.IsAtEnd());
    engine.Ready = 0;
    EXPECT_FALSE(engine.IsAtEnd());
    engine.Ready = 1;
    script.Seek(1, 0);
    EXPECT_FALSE(engine.IsAtEnd());
}

}  // namespace
}  // namespace scene_test
