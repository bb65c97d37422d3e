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
#include "tools/maker_command.h"

namespace {

namespace fs = std::filesystem;

// Runs the bmp command as a separate process on description files in a temporary folder and judges
// it by its exit code, its messages and the files it leaves under "out". Tests of good
// descriptions go through RunBmp, which returns just the exit code, and then load the results with
// the ui classes to check sizes and pixels. The table of refused lines uses orv_test::RunMaker
// instead, because it also needs the text of the error. Each run gets its own TempFolder, so no
// output carries over to another run.
int RunBmp(const orv_test::TempFolder& folder, const std::string& description) {
    const std::string path = folder.Host("pictures.txt");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the command reads it.
    std::ofstream(path) << description;
    // Single quotes keep a path with spaces one word for the shell.
    const std::string command =
        std::string("'") + ORV_BMP_PATH + "' '" + path + "' '" + folder.Host("out") + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    // std::system gives a wait status, not an exit code. A command ended by a signal becomes -1,
    // which cannot pass for the 0 the callers expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The description also exercises the line syntax: a whole comment line, a comment after the
// values, an empty line and both folder separators must all be accepted in one run.
TEST(OrvBmpCommand, PictureMaskAndCursorFromOneDescription) {
    orv_test::TempFolder folder;
    // '\\' separates folders as in the program's own names.
    ASSERT_EQ(RunBmp(folder, "# comment line\n"
                             "picture BMP/DISC.BMP 40 20 000000 FF0000\n"
                             "mask BMP\\MASK\\DISC.BMP 40 20   # the same disc\n"
                             "\n"
                             "cursor CURSORS/curs01.cur 32 00FF00 3 4\n"),
              0);
    ui::TBitmap picture;
    ui::TBitmap mask;
    ASSERT_TRUE(picture.LoadFromFile(folder.Host("out/BMP/DISC.BMP")));
    // The description wrote this path with backslashes, so finding it below BMP/MASK shows that
    // they became real folders.
    ASSERT_TRUE(mask.LoadFromFile(folder.Host("out/BMP/MASK/DISC.BMP")));
    EXPECT_EQ(picture.Width(), 40);
    EXPECT_EQ(picture.Height(), 20);
    // Mask and picture cover the same pixels: black on the disc, white around it; the picture
    // is black where the mask is white, so AND then OR leaves the background there.
    EXPECT_EQ(picture.Canvas()->GetPixel(20, 10), ui::RGB(255, 0, 0));
    EXPECT_EQ(picture.Canvas()->GetPixel(0, 0), ui::RGB(0, 0, 0));
    // On the disc the mask's black clears the screen with AND, and OR then puts in the picture's
    // colour: (x AND 000000) OR FF0000 gives FF0000.
    EXPECT_EQ(mask.Canvas()->GetPixel(20, 10), ui::RGB(0, 0, 0));
    EXPECT_EQ(mask.Canvas()->GetPixel(0, 0), ui::RGB(255, 255, 255));
    // This shows that the loader accepts the file; the colour and the hot spot 3,4 are not
    // compared.
    EXPECT_NE(ui::LoadCursorFromFileA(folder.Host("out/CURSORS/curs01.cur")), nullptr);
}

// Each flag is sampled once per band or arm, with colours that differ between neighbours, so a
// wrong direction or order of bands shows up.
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
    // The frame is one pixel wide, so in a picture 30 wide columns 1 and 28 are the first and last
    // of the flag, and the outer bands must reach them.
    EXPECT_EQ(fr.Canvas()->GetPixel(1, 10), ui::RGB(0, 0, 255));
    EXPECT_EQ(fr.Canvas()->GetPixel(15, 10), ui::RGB(255, 255, 255));
    EXPECT_EQ(fr.Canvas()->GetPixel(28, 10), ui::RGB(255, 0, 0));
    // With h the bands are stacked: of 21 rows, 1 and 19 lie just inside the frame and 10 is the
    // middle.
    EXPECT_EQ(de.Canvas()->GetPixel(15, 1), ui::RGB(0, 0, 0));
    EXPECT_EQ(de.Canvas()->GetPixel(15, 10), ui::RGB(255, 0, 0));
    // FFCC00 reads as red 255, green 204, blue 0; three different values would expose swapped
    // channels.
    EXPECT_EQ(de.Canvas()->GetPixel(15, 19), ui::RGB(255, 204, 0));
    // Points near the top and the left edge lie on the two arms, while 2,2 lies in a corner, where
    // the first colour, the background, must show.
    EXPECT_EQ(gb.Canvas()->GetPixel(15, 2), ui::RGB(255, 0, 0));
    EXPECT_EQ(gb.Canvas()->GetPixel(2, 10), ui::RGB(255, 0, 0));
    EXPECT_EQ(gb.Canvas()->GetPixel(2, 2), ui::RGB(0, 0, 128));
}

TEST(OrvBmpCommand, BadLinesAreRefused) {
    const struct {
        const char* line;
        // A fragment that may stand anywhere in the message, so a row can quote just the part that
        // matters to it.
        const char* error;
    } cases[] = {
        {"picture ../ESCAPE.BMP 8 8 000000 FFFFFF\n", "expected a path inside the output folder"},
        {"picture /tmp/ESCAPE.BMP 8 8 000000 FFFFFF\n", "expected a path inside the output folder"},
        // The program finds a file by the Windows-1252 bytes of its name, never a UTF-8 one.
        {"picture BMP/VANNE_\xC3\x89.BMP 8 8 000000 FFFFFF\n", "the path BMP/VANNE_\xC3\x89.BMP is not plain ASCII"},
        // The field at fault is named with the form of the line.
        {"picture A.BMP 8 8 00000 FFFFFF\n",
         "BACK: \"00000\" is not a colour of six hex digits RRGGBB (picture PATH WIDTH HEIGHT BACK FORE)"},
        {"picture A.BMP 8x 8 000000 FFFFFF\n", "WIDTH: \"8x\" is not a whole number"},
        {"picture A.BMP +2 8 000000 FFFFFF\n",
         "WIDTH: \"+2\" is written with '+', which a number takes none of: write 2"},
        // '#' starts a comment, which would leave "4 values after the path, not 2".
        {"picture A.BMP 8 8 #000000 #FFFFFF\n",
         "\"#000000\": a colour is written RRGGBB, without '#', which starts a comment: write 000000"},
        {"picture \\ESCAPE.BMP 8 8 000000 FFFFFF\n", "expected a path inside the output folder"},
        {"picture C:ESCAPE.BMP 8 8 000000 FFFFFF\n", "expected a path inside the output folder"},
        {"picture BMP\\..\\..\\ESCAPE.BMP 8 8 000000 FFFFFF\n", "expected a path inside the output folder"},
        {"picture A.BMP 8 8 000000 FFFFFF 000000\n",
         "expected: picture PATH WIDTH HEIGHT BACK FORE (4 values after the path, not 5)"},
        {"cursor A.cur 32 FFF 0 0\n", "COLOUR: \"FFF\" is not a colour of six hex digits RRGGBB"},
        {"sign S.BMP 32 FFFFFF E02020 FFFFFF circle\n",
         "the sign's kind is question, exclamation, cross or information, not circle"},
        {"sign S.BMP 32 FFFFFF E02020 GGGGGG cross\n", "MARK: \"GGGGGG\" is not a colour"},
        {"picture A.BMP 0 8 000000 FFFFFF\n", "size 0 x 8 is outside the pictures the program loads"},
        // The program loads no picture this large: refused before anything is allocated.
        {"picture BMP/X.BMP 100000 100000 000000 FFFFFF\n", "size 100000 x 100000 is outside"},
        {"picture A.BMP 32767 32767 000000 FFFFFF\n", "at most 67108864 pixels"},
        {"mask A.BMP 100000 100000\n", "size 100000 x 100000 is outside"},
        {"mask A.BMP 8\n", "expected: mask PATH WIDTH HEIGHT (2 values after the path, not 1)"},
        {"cursor A.cur 32 FFFFFF 40 0\n", "the hot spot 40,0 lies outside the cursor"},
        {"cursor A.cur 100000 FFFFFF 0 0\n", "a cursor's size is 1 to 256"},
        {"digits A.BMP 100000 40 000000 FFFFFF\n", "is outside"},
        {"digits A.BMP 3 40 000000 FFFFFF\n", "a digit set is at least 4 x 8"},
        {"sprite A.BMP 8 8\n", "unknown kind sprite"},
        {"picture\n", "expected a path inside the output folder"},
        {"bands A.BMP 8 8 d 000000\n", "the bands run h (top to bottom) or v (left to right), not d"},
        {"bands A.BMP 8 8 h\n", "expected: bands PATH WIDTH HEIGHT h|v COLOUR (4 values after the path, not 3)"},
        {"bands A.BMP 8 8 h 000000 red\n", "COLOUR: \"red\" is not a colour of six hex digits RRGGBB"},
        {"bands A.BMP 40000 8 h 000000\n", "is outside"},
        {"cross A.BMP 8 0 000000 FFFFFF\n", "is outside"},
    };
    for (const auto& c : cases) {
        // All rows share the expectations below, so a failure needs the line printed to tell which
        // row it belongs to.
        SCOPED_TRACE(c.line);
        orv_test::TempFolder folder;
        // A good line first: a refused description writes nothing, not even what came before.
        folder.Write("pictures.txt", std::string("picture B.BMP 8 8 000000 FFFFFF\n") + c.line);
        const orv_test::MakerRun run = orv_test::RunMaker(
            ORV_BMP_PATH, {folder.Host("pictures.txt"), folder.Host("out")}, folder.Host("stderr.txt"));
        EXPECT_EQ(run.rc, 1);
        EXPECT_EQ(run.err.rfind(folder.Host("pictures.txt") + ":2: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        // From "out", both ../ESCAPE.BMP and BMP\..\..\ESCAPE.BMP would land here, beside the
        // output folder, where the check of "out" below would not see them.
        EXPECT_FALSE(fs::exists(folder.Host("ESCAPE.BMP")));
        EXPECT_TRUE(orv_test::FilesBelow(folder.Host("out")).empty());
    }
}

// The long side is tried once as width and once as height. The short side of 2 keeps the area at
// 65534 pixels, far below the limit of 67108864 that refuses 32767 x 32767 in the table above.
TEST(OrvBmpCommand, TheLargestPictureTheProgramLoadsIsMade) {
    orv_test::TempFolder folder;
    ASSERT_EQ(RunBmp(folder, "picture WIDE.BMP 32767 2 000000 FFFFFF\nmask TALL.BMP 2 32767\n"), 0);
    ui::TBitmap wide;
    ASSERT_TRUE(wide.LoadFromFile(folder.Host("out/WIDE.BMP")));
    EXPECT_EQ(wide.Width(), 32767);
    EXPECT_TRUE(fs::exists(folder.Host("out/TALL.BMP")));
}

}  // namespace
