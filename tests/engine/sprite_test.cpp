/*
 * Checks the scene's picture objects one behaviour at a time, mostly by calling a Sprite directly
 * instead of running a script. A test writes small pictures in known colours, makes the engine,
 * adds an object and then reads back its record fields, its bitmap pixels or the control it
 * drives. The pictures must be on disk before they are loaded, and CreateImage must run before a
 * test looks at the object's control. Ownership is tested through alive tokens, which expire when
 * ClearSprites destroys the controls belonging to an object.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/scene_fixture.h"
#include "engine/avi.h"
#include "engine/scene_messages.h"
#include "platform/ui/menus.h"
#include "platform/ui/timer.h"
#include "support/temp_folder.h"

namespace scene_test {
namespace {

// Digit picture i (0..12) of the display fixture: 2 x 2 in a colour of its own.
Colour DigitColour(int i) { return Colour{uint8_t(20 * i + 10), 0, 0}; }

class SpriteTest : public SceneTest {
protected:
    // BMP\D0.BMP ... BMP\D9.BMP, BMP\D#.BMP, BMP\D-.BMP and the blank BMP\D.BMP.
    void WriteDigits() {
        // The place of a character in this string is its picture number, and DigitColour turns
        // that number into a colour. Thus # (the decimal point) is 10 and - is 11; the blank,
        // D.BMP without a suffix, comes after them.
        const std::string names = "0123456789#-";
        for (int i = 0; i < 12; ++i)
            WritePicture(std::string("BMP/D") + names[size_t(i)] + ".BMP", 2, 2,
                         [i](int, int) { return DigitColour(i); });
        WritePicture("BMP/D.BMP", 2, 2, [](int, int) { return DigitColour(DigitBlank); });
    }
    // Gives a display object ready to draw. The count of 13 is the twelve named pictures plus the
    // blank one.
    Sprite& Display() {
        WriteDigits();
        MakeEngine();
        Sprite& object = AddBmp(1);
        EXPECT_TRUE(object.LoadBitmap("BMP\\D.BMP", 0, 0));
        EXPECT_EQ(object.LoadDigits("BMP\\D.BMP", "0123456789#-"), 13);
        return object;
    }
    // The digit pictures composed in the object's bitmap, left to right.
    static std::vector<int> ShownDigits(Sprite& object) {
        // Reverses DigitColour: a red value of 70 gives (70 - 10) / 20 = 3. The step of 2 is the
        // width of one digit picture, so one pixel is read per digit.
        std::vector<int> digits;
        for (int x = 0; x < object.Bitmap->Width(); x += 2) {
            const ui::TColor c = object.Bitmap->Canvas()->GetPixel(x, 0);
            digits.push_back((ui::GetRValue(c) - 10) / 20);
        }
        return digits;
    }
    // Turns the pictures back into text and then into a number. Leading blanks do no harm because
    // atof skips them, so blank, 3, point, 1 reads as 3.1.
    static double ShownValue(Sprite& object) {
        std::string text;
        for (int d : ShownDigits(object))
            text += d < 10 ? char('0' + d) : d == DigitPoint ? '.' : d == DigitMinus ? '-' : ' ';
        return std::atof(text.c_str());
    }
};

TEST_F(SpriteTest, InitGivesTheStoredDefaultsAndKeepsWhatTheCreatorSet) {
    Sprite object;
    // Filling the record with a non-zero pattern exposes any checked field that Init forgets. The
    // cast limits the fill to the plain Data part, leaving the other members of Sprite intact.
    std::memset(static_cast<Data*>(&object), 0xAB, sizeof(Data));
    // These three are set before Init, as a creator does, and have to survive it.
    object.Kind = KindBmp;
    object.Color = 0x123456;
    CopyField(object.Script, "Q01.LDE");
    // The id is above 65535, so keeping it in 16 bits would lose the upper part and fail the
    // check.
    object.Init(0x10000 + 77);

    EXPECT_EQ(object.Id, 0x10000 + 77);
    EXPECT_EQ(object.Kind, KindBmp);
    EXPECT_EQ(object.Color, 0x123456);
    EXPECT_STREQ(object.Script, "Q01.LDE");
    EXPECT_EQ(object.Motion, MotionNone);
    for (int32_t speed : {object.SpeedX, object.SpeedY, object.SpeedHeight, object.SpeedWidth}) EXPECT_EQ(speed, 5);
    EXPECT_EQ(object.Visible, 1);
    EXPECT_EQ(object.Transparent, 1);
    EXPECT_EQ(object.Sync, 1);
    EXPECT_EQ(object.Daemon, 0);
    EXPECT_EQ(object.Asleep, 0);
    EXPECT_EQ(object.X, 0);
    EXPECT_EQ(object.Value, 0.0f);
    EXPECT_STREQ(object.BitmapName, "");
    // The counter area with its reserved bytes is zero, as the context file stores it.
    const auto* bytes = reinterpret_cast<const uint8_t*>(static_cast<Data*>(&object));
    // Going byte by byte also covers the reserved bytes between the named fields.
    for (size_t at = offsetof(Data, Reserved1); at < offsetof(Data, TargetX); ++at) EXPECT_EQ(bytes[at], 0) << at;
    EXPECT_EQ(bytes[offsetof(Data, Reserved6)], 0);
}

TEST_F(SpriteTest, LoadBitmapPlacesTheObjectAndTakesItsMask) {
    WritePicture("BMP/P.BMP", 6, 4, [](int, int) { return RedColour; });
    WritePicture("BMP/MASK/P.BMP", 6, 4, [](int, int) { return Black; });
    WritePicture("BMP/Q.BMP", 3, 3, [](int, int) { return BlueColour; });
    MakeEngine();

    Sprite& p = AddBmp(1);
    // A negative x means that the object starts hidden at the positive position: -10 gives X 10
    // and Visible 0. The previous and target positions start out equal to the current one.
    ASSERT_TRUE(p.LoadBitmap("BMP\\P.BMP", -10, 20));
    EXPECT_EQ(p.X, 10);
    EXPECT_EQ(p.Y, 20);
    EXPECT_EQ(p.PrevX, 10);
    EXPECT_EQ(p.TargetY, 20);
    EXPECT_EQ(p.Visible, 0);
    EXPECT_EQ(p.Width, 6);
    EXPECT_EQ(p.TargetHeight, 4);
    EXPECT_EQ(p.Transparent, 1);
    // The mask is found by name in the MASK folder below the picture's own. Q has no such file, so
    // it stays opaque and has no mask.
    EXPECT_NE(p.Mask, nullptr);
    EXPECT_STREQ(p.BaseName, "P");
    EXPECT_STREQ(p.Folder, "BMP\\");

    Sprite& q = AddBmp(2);
    ASSERT_TRUE(q.LoadBitmap("BMP\\Q.BMP", 1, 2));
    EXPECT_EQ(q.Transparent, 0);
    EXPECT_EQ(q.Mask, nullptr);
    EXPECT_EQ(q.Visible, 1);
    EXPECT_FALSE(q.HasNoFile());
}

TEST_F(SpriteTest, LoadBitmapOfAMissingOrForeignFileChangesNothing) {
    WritePicture("BMP/P.BMP", 6, 4, [](int, int) { return RedColour; });
    const orv_test::TempFolder outside;
    const std::string foreign = outside.Host("F.BMP");
    // The foreign file is a real copy of a loadable picture, so its refusal comes from where it
    // lies and not from a bad or absent file.
    std::filesystem::copy_file(folder_ + "/BMP/P.BMP", foreign);
    MakeEngine();
    Sprite& p = AddBmp(1);
    ASSERT_TRUE(p.LoadBitmap("BMP\\P.BMP", 3, 4));

    for (const std::string& name : {std::string("BMP\\GONE.BMP"), foreign}) {
        EXPECT_FALSE(p.LoadBitmap(name, 30, 40)) << name;
        // A failed load must leave name, position and bitmap as the last good load set them, so a
        // caller can carry on with the old picture.
        EXPECT_STREQ(p.BitmapName, "BMP\\P.BMP");
        EXPECT_STREQ(p.BaseName, "P");
        EXPECT_EQ(p.X, 3);
        EXPECT_EQ(p.Y, 4);
        EXPECT_EQ(p.Bitmap->Width(), 6);
    }
}

TEST_F(SpriteTest, PicturePathsExpandConfigurationValuesWithinAPathsLength) {
    WritePicture("BMP/SUB/R.BMP", 2, 2, [](int, int) { return GreenColour; });
    AppConfig.Set(CfgDirectory, "SUB");
    MakeEngine();
    Sprite& r = AddBmp(1);
    ASSERT_TRUE(r.LoadBitmap("BMP\\%DIR%\\R.BMP", 0, 0));
    // The record keeps the name as written, variables included, while Path holds the expanded form
    // used to find the file.
    EXPECT_STREQ(r.BitmapName, "BMP\\%DIR%\\R.BMP");
    EXPECT_STREQ(r.Path, "BMP\\SUB\\R.BMP");

    AppConfig.Set(CfgDirectory, "LONGVALUE");
    AppConfig.Set(CfgLanguage, "GB");
    EXPECT_EQ(Sprite::ExpandConfigVars("%DIR%\\X%DIR%-%LANG%"), "LONGVALUE\\X%DIR%-GB");
    AppConfig.Set(CfgDirectory, std::string(400, 'd').c_str());
    // Expansion is cut one short of DataPathSize, which leaves room for the terminating zero.
    EXPECT_EQ(Sprite::ExpandConfigVars("A%DIR%").size(), size_t(DataPathSize - 1));
}

TEST_F(SpriteTest, BackgroundPictureIsDrawnOnTheSceneImage) {
    // Two colours meeting at column 20 show that the picture itself is drawn and not one flat
    // fill. No tick runs here, so loading alone has to draw it.
    WritePicture("BMP/BACK.BMP", ImageWidth, ImageHeight, [](int x, int) { return x < 20 ? BlueColour : GreenColour; });
    TVTE& engine = MakeEngine();
    Sprite* background = engine.BackgroundObject();
    EXPECT_TRUE(background->HasNoFile());
    ASSERT_TRUE(background->LoadBitmap("BMP\\BACK.BMP", 0, 0));
    EXPECT_EQ(Shown(1, 1), ui::clBlue);
    EXPECT_EQ(Shown(30, 1), ui::clLime);
}

TEST_F(SpriteTest, SizeChangesCropAndUncoverPixelRowsUnscaled) {
    // Each row has its own green value, 40 times its number, so a scaled bitmap would give other
    // values than a cropped one.
    WritePicture("BMP/ROWS.BMP", 3, 6, [](int, int y) { return Colour{0, uint8_t(40 * y), 0}; });
    MakeEngine();
    Sprite& object = AddBmp(1);
    ASSERT_TRUE(object.LoadBitmap("BMP\\ROWS.BMP", 0, 100));
    const auto row = [&](int y) { return ui::GetGValue(object.Bitmap->Canvas()->GetPixel(1, y)); };

    // Cutting the height keeps the top rows: row 2 still reads 2 x 40 = 80. The result is false
    // here and true once the full height of 6 is back.
    EXPECT_FALSE(object.SetHeight(3));
    EXPECT_EQ(object.Height, 3);
    EXPECT_EQ(object.OldHeight, 6);
    EXPECT_EQ(object.PrevHeight, 6);
    EXPECT_EQ(object.Bitmap->Height(), 3);
    EXPECT_EQ(row(0), 0);
    EXPECT_EQ(row(2), 80);

    EXPECT_TRUE(object.SetHeight(6));
    // Rows 3 and 5 were cut off above and return with their own colours, so the full picture must
    // be kept apart from the cropped bitmap.
    EXPECT_EQ(row(3), 120);
    EXPECT_EQ(row(5), 200);

    EXPECT_FALSE(object.SetFlat(2));
    // SetFlat lowers the top as it shrinks the height, so the bottom edge stays at 106: 100 + 6 -
    // 2 = 104. StartY keeps the original position.
    EXPECT_EQ(object.Y, 104);
    EXPECT_EQ(object.StartY, 100);
    EXPECT_EQ(object.Height, 2);
}

TEST_F(SpriteTest, CursorNamesMapToScreenCursorIndexes) {
    MakeEngine();
    Sprite& object = AddBmp(1);
    // The control must exist, because the loop compares the cursor on it as well as the one in the
    // record.
    object.CreateImage();
    struct Case {
        const char* name;
        bool accepted;
        int index;
    } cases[] = {
        {"curs21", true, 50}, {"curs50", true, 79},     {"curs01", true, 30}, {"ARROW", true, -2},
        {"DEFAULT", true, 0}, {"HOURGLASS", true, -11}, {"CROSS", true, -3},  {"NODROP", true, -13},
        {"arrow", false, 0},  {"curs51", false, 0},     {"curs00", false, 0}, {"pointer", false, 0},
    };
    for (const Case& c : cases) {
        // Starting from 7, an index that no accepted name gives, shows that a refused name leaves
        // both record and control unchanged.
        object.SetCursorIndex(7);
        EXPECT_EQ(object.SetCursor(c.name), c.accepted) << c.name;
        const int expected = c.accepted ? c.index : 7;
        EXPECT_EQ(object.Cursor, expected) << c.name;
        EXPECT_EQ(object.Image->Cursor(), expected) << c.name;
    }
    EXPECT_FALSE(object.SetCursorIndex(80));
    EXPECT_EQ(object.Cursor, 7);
}

TEST_F(SpriteTest, HintKeepsTwentyCharactersInTheRecordAndAllOnTheControl) {
    MakeEngine();
    Sprite& object = AddBmp(1);
    object.CreateImage();
    const std::string text = "abcdefghijklmnopqrstuvwxyz0123";
    object.SetHint(text);
    // The text has 30 characters. The record's field is cut after the twentieth, while the control
    // shows the whole hint.
    EXPECT_EQ(std::string(object.Hint), text.substr(0, 20));
    EXPECT_EQ(object.Image->Hint(), text);
    EXPECT_EQ(object.ShowHint, 1);
    EXPECT_TRUE(object.Image->ShowHint());
}

TEST_F(SpriteTest, DisplayComposesDigitPicturesOfTheFormattedValue) {
    Sprite& object = Display();
    struct Case {
        int width;
        int decimals;
        float value;
        std::vector<int> pictures;
    } cases[] = {
        {5, 1, 3.14f, {DigitBlank, DigitBlank, 3, DigitPoint, 1}},
        {2, 1, 3.14f, {3, DigitPoint}},
        {4, 0, -7.0f, {DigitBlank, DigitBlank, DigitMinus, 7}},
        {3, 2, 12.5f, {1, 2, DigitPoint}},
    };
    // The control that carries the hint covers the whole display, however many digits it shows.
    object.CreateImage();
    // The text is filled with blanks on the left or cut on the right to the given width. With
    // width 5, 3.14 becomes two blanks and 3.1; with width 2 it becomes 3 and the point; 12.50 in
    // width 3 becomes 12 and the point.
    for (const Case& c : cases) {
        object.ValueWidth = c.width;
        object.Decimals = c.decimals;
        // With a step of 0 the drawing goes straight to ValueTo, so one call shows the final
        // value.
        object.ValueStep = 0;
        object.ValueTo = c.value;
        object.DrawValue();
        EXPECT_EQ(object.Value, c.value);
        EXPECT_EQ(ShownDigits(object), c.pictures) << c.width << " " << c.value;
        EXPECT_EQ(object.Width, 2 * int(c.pictures.size()));
        EXPECT_EQ(object.PrevWidth, object.Width);
        EXPECT_EQ(object.Image->Width(), object.Width);
    }

    // Widths and decimals beyond reason stay bounded.
    object.ValueWidth = 1 << 30;
    object.Decimals = 1 << 30;
    object.DrawValue();
    // However wide the request, at most 64 pictures of 2 pixels are composed, which keeps the
    // bitmap's size in bounds.
    EXPECT_LE(object.Width, 2 * 64);
}

TEST_F(SpriteTest, DisplaySteppingIsLinearOrExponentialAndStopsAtTheTarget) {
    Sprite& object = Display();
    object.ValueWidth = 4;
    object.Decimals = 1;

    object.Motion = MotionMetrixLin;
    object.Value = 0;
    object.ValueTo = 4;
    object.ValueStep = 2.5f;
    object.DrawValue();
    EXPECT_FLOAT_EQ(object.Value, 2.5f);
    // A full step would give 2.5 + 2.5 = 5, so the value is held at the target of 4.
    object.DrawValue();
    EXPECT_FLOAT_EQ(object.Value, 4.0f);

    object.Motion = MotionMetrixExp;
    object.Value = 1;
    object.ValueTo = 10;
    object.ValueStep = 2;
    // In exponential motion ValueStep is the height of the curve and ExpCount its time. The first
    // draw is at time 0 and adds nothing; the second adds (1 - 1/e) x 2, about 1.264, giving
    // 2.264.
    object.Tau = 1;
    object.ExpCount = 0;
    object.DrawValue();
    EXPECT_FLOAT_EQ(object.Value, 1.0f);
    object.DrawValue();
    EXPECT_NEAR(object.Value, 1.0 + (1.0 - std::exp(-1.0)) * 2.0, 1e-5);
}

TEST_F(SpriteTest, AleaShowsValuesWithinItsBoundsAndNeverEnds) {
    Sprite& object = Display();
    TVTE& engine = *engine_;
    object.Motion = MotionAlea;
    object.AleaMin = 2;
    object.AleaMax = 5;
    object.Decimals = 1;
    object.ValueWidth = 3;
    object.Period = 0;
    object.Value = 7;
    object.Daemon = 1;
    // No script starts this motion, so the object is entered in the animation list by hand; OnTick
    // then steps it.
    engine.Animated[KindBmp].Insert(0, 0, 1);
    // A fixed seed makes the 200 draws repeatable.
    rt::SRand(7);
    bool sawBelowMax = false;
    for (int tick = 0; tick < 200; ++tick) {
        engine.OnTick(engine.Timer);
        const double shown = ShownValue(object);
        ASSERT_GE(shown, 2.1 - 1e-6);
        ASSERT_LE(shown, 5.0 + 1e-6);
        // Guards against a display stuck at its upper bound, which would pass the two range
        // checks.
        sawBelowMax = sawBelowMax || shown < 4.9;
        EXPECT_GE(object.ValueStep, 0.1f - 1e-6f);
        EXPECT_LE(object.ValueStep, 3.1f + 1e-6f);
    }
    EXPECT_TRUE(sawBelowMax);
    // The random value is shown without being stored in Value. The object also stays in the
    // animation list with Sync at 0, so the motion goes on without end.
    EXPECT_EQ(object.Value, 7.0f);
    EXPECT_EQ(object.Sync, 0);
    EXPECT_EQ(engine.Animated[KindBmp].Count, 1u);

    // Bounds whose span no integer holds, or reversed bounds, still give a defined step.
    const float extremes[][3] = {{-1e38f, 1e38f, 2}, {0, 1e30f, 9}, {5, 2, 1}, {0, 1, 40}};
    // Converting a float beyond the integer range is undefined in C++, and spans such as 1e30 with
    // nine decimals, or forty decimals on a span of 1, get there. The step must still come out
    // finite and not negative.
    for (const auto& e : extremes) {
        object.AleaMin = e[0];
        object.AleaMax = e[1];
        object.Decimals = int(e[2]);
        engine.OnTick(engine.Timer);
        EXPECT_TRUE(std::isfinite(object.ValueStep)) << e[0] << " " << e[1];
        EXPECT_GE(object.ValueStep, 0.0f);
    }
}

TEST_F(SpriteTest, BlinkTogglesEveryPeriodPlusOneTicksOrCyclesFrames) {
    for (int i = 0; i < 3; ++i)
        WritePicture("BMP/F#0" + std::to_string(i) + ".BMP", 2, 2, [i](int, int) { return DigitColour(i); });
    WritePicture("BMP/F.BMP", 2, 2, [](int, int) { return WhiteColour; });
    MakeEngine();

    Sprite& plain = AddBmp(1);
    plain.BlinkPeriod = 2;
    std::vector<int> visible;
    for (int step = 0; step < 6; ++step) {
        plain.BlinkStep();
        visible.push_back(plain.Visible);
    }
    // A period of 2 toggles on every third call: the object is visible for two calls, hidden for
    // three and shown again on the sixth.
    EXPECT_EQ(visible, (std::vector<int>{1, 1, 0, 0, 0, 1}));

    Sprite& framed = AddBmp(2);
    ASSERT_TRUE(framed.LoadBitmap("BMP\\F.BMP", 0, 0));
    // With no character list the numbered files F#00 to F#02 are loaded as frames, and F.BMP is
    // not counted.
    ASSERT_EQ(framed.LoadDigits("BMP\\F.BMP", ""), 3);
    framed.BlinkPeriod = 1;
    framed.ExpCount = 99;  // as a damaged context file may hold it
    std::vector<int> frames;
    for (int step = 0; step < 8; ++step) {
        framed.BlinkStep();
        // With a period of 1 the frame changes on every second step, so just those steps are
        // sampled.
        if (step % 2 == 1) frames.push_back((ui::GetRValue(framed.Bitmap->Canvas()->GetPixel(0, 0)) - 10) / 20);
    }
    // The counter of 99 is beyond the three frames; it has to lead back to frame 0 and not index
    // past the end.
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 0}));

    // Period 0 hides the object and -1 shows it, at once and without counting. BlinkStep returns 1
    // both times.
    plain.BlinkPeriod = 0;
    plain.Sync = 0;
    EXPECT_EQ(plain.BlinkStep(), 1);
    EXPECT_EQ(plain.Visible, 0);
    plain.BlinkPeriod = -1;
    EXPECT_EQ(plain.BlinkStep(), 1);
    EXPECT_EQ(plain.Visible, 1);
}

TEST_F(SpriteTest, MenuClickTagsTheImageAndSendsOneSceneClickPerChoice) {
    MakeEngine();
    Sprite& object = AddBmp(1);
    object.CreateImage();
    ui::TPopupMenu* menu = object.Image->PopupMenu();
    ASSERT_NE(menu, nullptr);
    for (const char* caption : {"TAGNAME", "Message 0", "-", "Line 2", "Line 3"}) {
        // The menu owns the item, so the item is freed along with it.
        auto* item = new ui::TMenuItem(menu);
        item->SetCaption(caption);
        item->OnClick = [&object](ui::TObject* sender) { object.MenuClick(sender); };
        menu->Items()->Add(item);
    }

    // Opening the menu only resets the tag to -1; it must not count as a choice.
    menu->OnPopup(menu);
    EXPECT_EQ(form_->Count(WM_SCENECLICK), 0);
    EXPECT_EQ(object.Image->Tag(), -1);

    const struct {
        int item;
        int tag;
    } choices[] = {{4, 2}, {3, 1}, {1, 0}, {0, -1}};
    // The tag is the item's place without separators, less one: item 4 has three real items before
    // it and gets 2, and the heading gets -1. Every click sends one message, even that on the
    // heading.
    int sent = 0;
    for (const auto& c : choices) {
        menu->Items()->Items(c.item)->Click();
        EXPECT_EQ(object.Image->Tag(), c.tag) << c.item;
        EXPECT_EQ(form_->Count(WM_SCENECLICK), ++sent) << c.item;
    }

    // The menu belongs to the scene's parent, yet goes with its object.
    std::weak_ptr<void> menuAlive = menu->AliveToken();
    // The token was taken beforehand because the menu pointer must not be used once the objects
    // are cleared.
    engine_->ClearSprites();
    EXPECT_TRUE(menuAlive.expired());
}

TEST_F(SpriteTest, MagnifierShowsWhileTheLeftButtonIsHeldAndGoesWithItsObject) {
    WritePicture("BMP/Z.BMP", 8, 8, [](int, int) { return GreenColour; });
    MakeEngine();
    Sprite& object = AddBmp(1);
    object.ZoomHeight = 20;
    object.ZoomWidth = 30;
    CopyField(object.ZoomName, "BMP\\Z.BMP");

    // The right button must not open the magnifier. The left one opens it at the pointer with the
    // zoom size, on the form and with one child control.
    object.ZoomMouseDown(nullptr, ui::mbRight, 0, 3, 4);
    EXPECT_EQ(object.Magnifier, nullptr);
    object.ZoomMouseDown(nullptr, ui::mbLeft, 0, 3, 4);
    ASSERT_NE(object.Magnifier, nullptr);
    EXPECT_EQ(object.Magnifier->Left(), 3);
    EXPECT_EQ(object.Magnifier->Top(), 4);
    EXPECT_EQ(object.Magnifier->Width(), 30);
    EXPECT_EQ(object.Magnifier->Height(), 20);
    EXPECT_EQ(object.Magnifier->Parent(), form_);
    EXPECT_EQ(object.Magnifier->ControlCount(), 1);
    object.ZoomMouseUp(nullptr, ui::mbLeft, 0, 3, 4);
    EXPECT_EQ(object.Magnifier, nullptr);

    // Here the button is still held when the objects are cleared, so no mouse-up comes to remove
    // the magnifier; clearing has to do it.
    object.ZoomMouseDown(nullptr, ui::mbLeft, 0, 1, 1);
    std::weak_ptr<void> alive = object.Magnifier->AliveToken();
    engine_->ClearSprites();
    EXPECT_TRUE(alive.expired());
}

TEST_F(SpriteTest, SaveToFileWritesOnlyInsideTheAllowedFolders) {
    WritePicture("BMP/S.BMP", 2, 2, [](int, int) { return RedColour; });
    MakeEngine();
    Sprite& object = AddBmp(1);
    ASSERT_TRUE(object.LoadBitmap("BMP\\S.BMP", 0, 0));
    EXPECT_TRUE(object.SaveToFile("BMP\\COPY.BMP"));
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/BMP/COPY.BMP"));
    EXPECT_TRUE(object.SaveToFile(""));
    const orv_test::TempFolder outside;
    // The target folder exists, so the refusal comes from its place. The next check makes sure
    // that no file was written before the refusal.
    EXPECT_FALSE(object.SaveToFile(outside.Host("NEVER.BMP")));
    EXPECT_FALSE(outside.Exists("NEVER.BMP"));
}

TEST_F(SpriteTest, PanelAndVideoObjectsActOnTheirControls) {
    TVTE& engine = MakeEngine();
    Sprite& panel = *engine.PanelObject();
    EXPECT_TRUE(panel.SetPos(7, 8));
    // SetPos moves the panel control at once, but the start position keeps its earlier value.
    EXPECT_EQ(panel.StartX, 5);
    EXPECT_EQ(panel_->Left(), 7);
    EXPECT_EQ(panel_->Top(), 8);
    panel.SetHeight(12);
    EXPECT_EQ(panel_->Height(), 12);
    panel.Hide();
    EXPECT_FALSE(panel_->Visible());
    // Hiding the panel acts on the control alone; the record's Visible field stays 1.
    EXPECT_EQ(panel.Visible, 1);
    panel.Show();
    EXPECT_TRUE(panel_->Visible());
    EXPECT_TRUE(panel.SetCursor("curs05"));
    EXPECT_EQ(panel_->Cursor(), 34);

    Sprite* video = engine.CreateObject(KindAvi, 77);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->Kind, KindAvi);
    video->VideoWindow = new TAVIview(form_);
    std::weak_ptr<void> window = video->VideoWindow->AliveToken();
    // The file does not exist, so no clip opens, and Show must not bring up an empty window.
    video->VideoWindow->PlayFile(0, 0, "MISSING.AVI", 0);
    video->Show();
    EXPECT_FALSE(video->VideoWindow->Visible());
    video->VideoWindow->ClipOpen = true;  // as after a clip that opened
    video->Show();
    EXPECT_TRUE(video->VideoWindow->Visible());
    video->Hide();
    EXPECT_FALSE(video->VideoWindow->Visible());
    // The window was created with the form as its owner and the form is still alive, so its end
    // here comes from clearing the object.
    engine.ClearSprites();
    EXPECT_TRUE(window.expired());
}

}  // namespace
}  // namespace scene_test
