// A small assembled scene played on the offscreen platform: a background, two masked
// pictures moving across each other and a numeric display, grabbed at three moments.
#include <filesystem>

#include "engine/script_fixture.h"
#include "platform/ui/test_seams.h"

namespace script_test {
namespace {

using scene_test::Colour;

// Black serves twice: it fills a picture outside its shape and marks the drawn part in the mask.
constexpr Colour FieldColour{0, 128, 0};
constexpr Colour None{0, 0, 0};
constexpr Colour WhiteMask{255, 255, 255};

// The red part runs from 40 to 220, so a sampled pixel tells which digit is shown.
Colour DigitColour(int d) { return Colour{static_cast<uint8_t>(20 * d + 40), 200, 0}; }

class ScriptVisibleTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        image_->SetBounds(0, 0, 160, 120);
        WritePlainPicture("BACK", 160, 120, FieldColour);
        // A plus-shaped picture: its mask is black where it is drawn, white elsewhere.
        const auto plus = [](int x, int y) { return x == 4 || x == 5 || y == 4 || y == 5; };
        for (const auto& [name, colour] :
             {std::pair{"CARA", scene_test::RedColour}, std::pair{"CARB", scene_test::BlueColour}}) {
            // A lambda cannot capture a structured binding before C++20, hence the plain copy.
            const Colour shown = colour;
            WritePicture(std::string("BMP/") + name + ".BMP", 10, 10,
                         [&](int x, int y) { return plus(x, y) ? shown : None; });
            WritePicture(std::string("BMP/MASK/") + name + ".BMP", 10, 10,
                         [&](int x, int y) { return plus(x, y) ? None : WhiteMask; });
        }
        WritePlainPicture("NUM", 4, 6, scene_test::WhiteColour);
        for (int d = 0; d <= 9; ++d) WritePlainPicture("NUM" + std::to_string(d), 4, 6, DigitColour(d));
    }

    // The frame as the trainee sees it, kept with the build's artifacts.
    void Grab(const std::string& name) {
        const std::filesystem::path folder = ORV_ARTIFACT_DIR;
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(ui::GrabToPng(form_, (folder / name).string()));
    }

    void ExpectShown(int x, int y, Colour colour, const char* what) {
        EXPECT_EQ(Shown(x, y), scene_test::ToColor(colour)) << what << " at " << x << "," << y;
    }
};

TEST_F(ScriptVisibleTest, PlaysAndDrawsTheScene) {
    // Ticks 1 to 4 load the pictures, ticks 5 and 6 start the moves and tick 7 the display. Sync
    // then holds the script until the moves are over.
    TVTE& engine = Run("SCENE", "Load \"BACK\" @3518/0\n"
                                "Bmp \"CARA\",0,10 @1/2\n"
                                "Bmp \"CARB\",150,60 @2/2\n"
                                "Bmp \"NUM\",70,100 @3/2\n"
                                "MoveX 140,5 @1/2\n"
                                "MoveX 0,5 @2/2\n"
                                "MetrixLin 0,9,0,3,0 @3/2\n"
                                "Sync\n");
    Ticks(7);
    Grab("scene_start.png");
    const Sprite* a = engine.FindObject(1, KindBmp);
    const Sprite* b = engine.FindObject(2, KindBmp);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Each tick runs one instruction and then animates: three and two steps so far.
    EXPECT_EQ(a->X, 15);
    EXPECT_EQ(b->X, 140);
    ExpectShown(a->X + 4, 10 + 4, scene_test::RedColour, "first picture");
    // Offset 1,1 lies outside both arms of the plus, where the mask is white and the field shows
    // through.
    ExpectShown(a->X + 1, 10 + 1, FieldColour, "through the first mask");
    ExpectShown(b->X + 5, 60 + 5, scene_test::BlueColour, "second picture");
    // This point was on the arm while the picture stood at X 0, so the field colour proves that
    // the old place is redrawn.
    ExpectShown(2, 14, FieldColour, "where the first picture was");

    Ticks(10);
    Grab("scene_middle.png");
    // Ten more ticks of 5 pixels: 15 + 50 = 65 and 140 - 50 = 90.
    EXPECT_EQ(a->X, 65);
    EXPECT_EQ(b->X, 90);
    ExpectShown(69, 14, scene_test::RedColour, "first picture");
    ExpectShown(94, 64, scene_test::BlueColour, "second picture");
    // With the second picture at X 140, this was offset 6,4 on its blue arm.
    ExpectShown(146, 64, FieldColour, "where the second picture was");
    ExpectShown(71, 102, DigitColour(9), "the display at its end");

    RunToEnd();
    Grab("scene_end.png");
    EXPECT_EQ(SceneDone(), 1);
    // The first picture needs 28 steps and the second 30. Both must be at their targets when the
    // scene reports its end, or Sync let go too early.
    EXPECT_EQ(a->X, 140);
    EXPECT_EQ(b->X, 0);
    ExpectShown(144, 14, scene_test::RedColour, "first picture at its end");
    ExpectShown(4, 64, scene_test::BlueColour, "second picture at its end");
    // The pictures keep to rows 10 to 19 and 60 to 69 and the display to 100 to 105, so nothing
    // ever covered this point.
    ExpectShown(80, 40, FieldColour, "the open field");
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(ORV_ARTIFACT_DIR) / "scene_end.png"));
}

}  // namespace
}  // namespace script_test
