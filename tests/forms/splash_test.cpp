/*
 * Checks the start splash, a window with a picture and two labels that ShowStartSplash makes and
 * that frees itself when its time is up. The fixture writes the catalogue and a small bitmap, and
 * the test moves a simulated clock instead of waiting.
 */
#include "forms/splash.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "forms_fixture.h"
#include "tools/bmp/bmp_writer.h"

namespace {

class SplashTest : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        WriteCatalogue("MSG/GB/COMMON.MSG", Texts(4, {{2, "LOGO"}, {3, "Starting..."}}));
        LoadCommon();
        // 4 by 3 pixels need 12 colours; the width of 4 later proves that this picture was loaded.
        tools::bmp::RgbImage image{4, 3, std::vector<tools::bmp::Colour>(12, {200, 10, 10})};
        std::filesystem::create_directories(folder.Host("BMP"));
        ASSERT_TRUE(tools::bmp::WriteFile(folder.Host("BMP/LOGO.BMP"), tools::bmp::EncodeRgb(image)));
    }
};

TEST_F(SplashTest, ShowsPictureAndTextsThenFreesItselfAfterFourSeconds) {
    TWinSplash* splash = ShowStartSplash();
    ASSERT_NE(splash, nullptr);
    // The token outlives the form, so its end can be seen without touching a freed pointer.
    std::weak_ptr<void> alive = splash->AliveToken();
    EXPECT_TRUE(splash->Visible());
    EXPECT_EQ(splash->Width(), 417);
    EXPECT_EQ(splash->Height(), 292);
    EXPECT_EQ(splash->Image1->Picture()->Width(), 4);
    EXPECT_EQ(splash->Label1->Caption(), "Orvane Trainer");
    EXPECT_EQ(splash->Label2->Caption(), "Starting...");
    ui::TCreateParams params{ui::WS_CAPTION, 0};
    splash->CreateParams(params);
    EXPECT_EQ(params.Style & ui::WS_CAPTION, 0u);

    // One millisecond short of the limit the form must still live.
    ui::test::AdvanceClock(TWinSplash::ShowMilliseconds - 1);
    ui::Application->ProcessMessages();
    ASSERT_FALSE(alive.expired());
    EXPECT_TRUE(splash->Visible());
    ui::test::AdvanceClock(1);
    ui::Application->ProcessMessages();
    EXPECT_TRUE(alive.expired());
}

TEST_F(SplashTest, OptionWShowsNoSplashAndAMissingPictureLeavesTheLabels) {
    OptionFlags = OPT_NOSPLASH;
    EXPECT_EQ(ShowStartSplash(), nullptr);

    OptionFlags = 0;
    std::filesystem::remove(folder.Host("BMP/LOGO.BMP"));
    TWinSplash* splash = ShowStartSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->Image1->Picture()->Width(), 0);
    EXPECT_EQ(splash->Label2->Caption(), "Starting...");
    EXPECT_TRUE(boxes.empty());
    // Its time has not run out here, so the test frees it.
    splash->Free();
}

}  // namespace
