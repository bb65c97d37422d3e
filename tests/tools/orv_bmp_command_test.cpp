// The orv-bmp command: what a description line makes, and lines it must refuse.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ui/graphics.h"
#include "platform/ui/screen.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

int RunBmp(const orv_test::TempFolder& folder, const std::string& description) {
    const std::string path = folder.Host("pictures.txt");
    std::ofstream(path) << description;
    const std::string command =
        std::string("'") + ORV_BMP_PATH + "' '" + path + "' '" + folder.Host("out") + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OrvBmpCommand, PictureMaskAndCursorFromOneDescription) {
    orv_test::TempFolder folder;
    ASSERT_EQ(RunBmp(folder, "# comment line\n"
                             "picture BMP/DISC.BMP 40 20 000000 FF0000\n"
                             "mask BMP/MASK/DISC.BMP 40 20   # the same disc\n"
                             "\n"
                             "cursor CURSORS/curs01.cur 32 00FF00 3 4\n"),
              0);
    ui::TBitmap picture;
    ui::TBitmap mask;
    ASSERT_TRUE(picture.LoadFromFile(folder.Host("out/BMP/DISC.BMP")));
    ASSERT_TRUE(mask.LoadFromFile(folder.Host("out/BMP/MASK/DISC.BMP")));
    EXPECT_EQ(picture.Width(), 40);
    EXPECT_EQ(picture.Height(), 20);
    // Mask and picture cover the same pixels: black on the disc, white around it; the picture
    // is black where the mask is white, so AND then OR leaves the background there.
    EXPECT_EQ(picture.Canvas()->GetPixel(20, 10), ui::RGB(255, 0, 0));
    EXPECT_EQ(picture.Canvas()->GetPixel(0, 0), ui::RGB(0, 0, 0));
    EXPECT_EQ(mask.Canvas()->GetPixel(20, 10), ui::RGB(0, 0, 0));
    EXPECT_EQ(mask.Canvas()->GetPixel(0, 0), ui::RGB(255, 255, 255));
    EXPECT_NE(ui::LoadCursorFromFileA(folder.Host("out/CURSORS/curs01.cur")), nullptr);
}

TEST(OrvBmpCommand, FlagsOfBandsAndOfACross) {
    orv_test::TempFolder folder;
    ASSERT_EQ(RunBmp(folder, "bands RES/FR.BMP 30 20 v 0000FF FFFFFF FF0000\n"
                             "bands RES/DE.BMP 30 21 h 000000 FF0000 FFCC00\n"
                             "cross RES/GB.BMP 30 20 000080 FF0000\n"),
              0);
    ui::TBitmap fr, de, gb;
    ASSERT_TRUE(fr.LoadFromFile(folder.Host("out/RES/FR.BMP")));
    ASSERT_TRUE(de.LoadFromFile(folder.Host("out/RES/DE.BMP")));
    ASSERT_TRUE(gb.LoadFromFile(folder.Host("out/RES/GB.BMP")));
    // A grey frame, whose colour a menu makes see-through, around the flag.
    EXPECT_EQ(fr.Canvas()->GetPixel(0, 19), ui::RGB(96, 96, 96));
    EXPECT_EQ(fr.Canvas()->GetPixel(1, 10), ui::RGB(0, 0, 255));
    EXPECT_EQ(fr.Canvas()->GetPixel(15, 10), ui::RGB(255, 255, 255));
    EXPECT_EQ(fr.Canvas()->GetPixel(28, 10), ui::RGB(255, 0, 0));
    EXPECT_EQ(de.Canvas()->GetPixel(15, 1), ui::RGB(0, 0, 0));
    EXPECT_EQ(de.Canvas()->GetPixel(15, 10), ui::RGB(255, 0, 0));
    EXPECT_EQ(de.Canvas()->GetPixel(15, 19), ui::RGB(255, 204, 0));
    EXPECT_EQ(gb.Canvas()->GetPixel(15, 2), ui::RGB(255, 0, 0));
    EXPECT_EQ(gb.Canvas()->GetPixel(2, 10), ui::RGB(255, 0, 0));
    EXPECT_EQ(gb.Canvas()->GetPixel(2, 2), ui::RGB(0, 0, 128));
}

TEST(OrvBmpCommand, BadLinesAreRefused) {
    const char* const lines[] = {
        "picture ../ESCAPE.BMP 8 8 000000 FFFFFF\n",  // outside the output folder
        "picture /tmp/ESCAPE.BMP 8 8 000000 FFFFFF\n",
        "picture A.BMP 8 8 00000 FFFFFF\n",   // colour of five digits
        "picture A.BMP 0 8 000000 FFFFFF\n",  // empty picture
        "mask A.BMP 8\n",                     // no height
        "cursor A.cur 32 FFFFFF 40 0\n",      // hot spot outside
        "sprite A.BMP 8 8\n",                 // unknown kind
        "picture\n",                          // no path
        "bands A.BMP 8 8 d 000000\n",         // no direction
        "bands A.BMP 8 8 h\n",                // no colour
        "bands A.BMP 8 8 h 000000 red\n",     // a word that is no colour
        "cross A.BMP 8 0 000000 FFFFFF\n",    // empty picture
    };
    for (const char* line : lines) {
        orv_test::TempFolder folder;
        EXPECT_EQ(RunBmp(folder, line), 1) << line;
        EXPECT_FALSE(fs::exists(folder.Host("ESCAPE.BMP"))) << line;
        EXPECT_FALSE(fs::exists(folder.Host("out/A.BMP"))) << line;
    }
}

}  // namespace
