/*
 * Exercises the screen object and the cursor functions against a virtual 1024 x 768 display.
 * Cursor tests encode a small picture, write it to a temporary folder, load it by name or path
 * and, on success, register it under an index to inspect the resulting Qt cursor. Other tests
 * follow the override cursor, the ShowCursor count, the clip rectangle and the pointer position.
 * Screen and the virtual display are shared by all tests here, so the fixture resets them around
 * each one.
 */
#include "platform/ui/screen.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPixmap>
#include <filesystem>
#include <random>

#include "platform/runtime/byte_order.h"
#include "platform/ui/cursors.h"
#include "platform/ui/display.h"
#include "platform/ui/screen_qt.h"
#include "support/temp_folder.h"
#include "tools/bmp/bmp_writer.h"
#include "ui_test_support.h"

namespace ui {
namespace {

using tools::bmp::Colour;

// Given to EncodeCursor as the transparent colour. The plain bitmap is encoded without naming one,
// yet its left half must also load as transparent.
constexpr Colour Clear{255, 0, 255};
constexpr Colour Ink{0, 0, 0};

// An 8 x 6 picture: the transparent colour on the left half (bottom-left too), ink on the right.
tools::bmp::RgbImage CursorPicture() {
    tools::bmp::RgbImage image;
    image.Width = 8;
    image.Height = 6;
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) image.Pixels.push_back(x < 4 ? Clear : Ink);
    }
    return image;
}

void PutLe32(std::vector<uint8_t>& out, uint32_t v) { rt::AppendLe32(out, v); }
// Writes exactly four characters and no terminator, so a tag must have at least four.
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

// RIFF "ACON" with a header chunk and one frame holding the cursor file.
std::vector<uint8_t> AnimatedCursor(const std::vector<uint8_t>& frame) {
    // The body is built before the file header because the RIFF size field precedes the data it
    // measures.
    std::vector<uint8_t> body;
    PutTag(body, "ACON");
    PutTag(body, "anih");
    PutLe32(body, 36);
    // Nine 32-bit values make up the 36 bytes announced above, and the first of them repeats that
    // size.
    for (int i = 0; i < 9; ++i) PutLe32(body, i == 0 ? 36 : 1);
    PutTag(body, "LIST");
    // Counts the "fram" tag (4), the icon chunk's tag and size (8), the frame and its padding. A
    // 101-byte frame gives 4 + 8 + 101 + 1 = 114.
    PutLe32(body, uint32_t(4 + 8 + frame.size() + (frame.size() & 1)));
    PutTag(body, "fram");
    PutTag(body, "icon");
    PutLe32(body, uint32_t(frame.size()));
    body.insert(body.end(), frame.begin(), frame.end());
    // RIFF chunks start on even offsets. The pad byte counts in the enclosing list but not in the
    // icon chunk's own size.
    if (frame.size() & 1) body.push_back(0);
    std::vector<uint8_t> file;
    PutTag(file, "RIFF");
    // The size covers "ACON" and everything after it, but not the "RIFF" tag or this field.
    PutLe32(file, uint32_t(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

class ScreenState : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because Qt pixmaps and cursors need an application object.
        test::EnsureTestApplication();
        Screen->Reset();
        folder_ = temp_.Host();
        SetCursorResourceFolder(folder_.string());
        VirtualDisplay display;
        display.Current = {1024, 768, 16};
        SetVirtualDisplay(display);
    }
    void TearDown() override {
        Screen->Reset();
        ClearVirtualDisplay();
    }
    std::string File(const char* name) const { return (folder_ / name).string(); }

    orv_test::TempFolder temp_;
    std::filesystem::path folder_;
};

TEST_F(ScreenState, SizeAndDepthComeFromTheDisplay) {
    EXPECT_EQ(Screen->Width(), 1024);
    EXPECT_EQ(Screen->Height(), 768);
    EXPECT_EQ(Screen->BitsPerPixel(), 16);
}

TEST_F(ScreenState, CursorResourcesLoadFromEveryFormAndRegister) {
    std::vector<uint8_t> cur = tools::bmp::EncodeCursor(CursorPicture(), Clear, 2, 3);
    ASSERT_TRUE(tools::bmp::WriteFile(File("curs01.cur"), cur));
    // Stored in upper case but loaded below as "curs02", so the lookup must ignore case and try
    // the extensions itself.
    ASSERT_TRUE(tools::bmp::WriteFile(File("CURS02.ANI"), AnimatedCursor(cur)));
    ASSERT_TRUE(tools::bmp::WriteFile(File("curs03.bmp"), tools::bmp::EncodeRgb(CursorPicture())));

    struct Expected {
        const char* name;
        int hotX, hotY;
    };
    // A bitmap carries no hot spot, so the centre of the 8 x 6 picture is expected: 4, 3.
    const Expected cases[] = {{"curs01", 2, 3}, {"curs02", 2, 3}, {"curs03", 4, 3}};
    int index = 30;
    for (const Expected& c : cases) {
        HCURSOR cursor = LoadCursorA(nullptr, c.name);
        ASSERT_NE(cursor, nullptr) << c.name;
        Screen->SetCursors(index, cursor);
        QCursor q = ToQCursor(index);
        EXPECT_EQ(q.hotSpot(), QPoint(c.hotX, c.hotY)) << c.name;
        QImage picture = q.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(picture.size(), QSize(8, 6)) << c.name;
        // Column 1 lies in the transparent left half and column 6 in the ink half, so both ends of
        // the alpha range are checked.
        EXPECT_EQ(qAlpha(picture.pixel(1, 1)), 0) << c.name;
        EXPECT_EQ(qAlpha(picture.pixel(6, 1)), 255) << c.name;
        ++index;
    }
    // The loop registers only 30 to 32. An index without a cursor gives null here and falls back
    // to the arrow in Qt.
    EXPECT_EQ(Screen->Cursors(79), nullptr);
    EXPECT_EQ(ToQCursor(79).shape(), Qt::ArrowCursor);
}

TEST_F(ScreenState, MissingOrBrokenCursorFilesGiveNone) {
    std::vector<uint8_t> cur = tools::bmp::EncodeCursor(CursorPicture(), Clear, 0, 0);
    // Thirty bytes get past the 6-byte file header and one 16-byte directory entry, then end
    // inside the image data.
    std::vector<uint8_t> cut(cur.begin(), cur.begin() + 30);
    ASSERT_TRUE(tools::bmp::WriteFile(File("cut.cur"), cut));
    std::vector<uint8_t> ani = AnimatedCursor(cur);
    // Offset 16 follows "RIFF", its size, "ACON" and "anih", four bytes each. Setting the three
    // low bytes turns the size 36 into 16777215.
    ani[16] = 0xFF;  // the header chunk claims more than the file holds
    ani[17] = 0xFF;
    ani[18] = 0xFF;
    ASSERT_TRUE(tools::bmp::WriteFile(File("long.ani"), ani));
    ASSERT_TRUE(tools::bmp::WriteFile(File("text.cur"), std::vector<uint8_t>(40, 'x')));

    EXPECT_EQ(LoadCursorA(nullptr, "curs50"), nullptr);
    // A small integer passed in place of a name pointer, as Windows allows for resource ids. It
    // must be recognised before anything reads it as a string.
    EXPECT_EQ(LoadCursorA(nullptr, reinterpret_cast<const char*>(uintptr_t(32512))), nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, nullptr), nullptr);
    EXPECT_EQ(LoadCursorFromFileA(File("cut.cur")), nullptr);
    EXPECT_EQ(LoadCursorFromFileA(File("long.ani")), nullptr);
    EXPECT_EQ(LoadCursorFromFileA(File("text.cur")), nullptr);
}

TEST_F(ScreenState, CorruptedCursorFilesNeverReadOutOfBounds) {
    std::vector<uint8_t> cur = tools::bmp::EncodeCursor(CursorPicture(), Clear, 1, 1);
    const std::pair<const char*, std::vector<uint8_t>> seeds[] = {{"x.cur", cur}, {"x.ani", AnimatedCursor(cur)}};
    // The fixed seed makes each run produce the same damaged files, so a failure can be repeated.
    std::mt19937 random(1218);
    for (const auto& [name, seed] : seeds) {
        for (int round = 0; round < 150; ++round) {
            std::vector<uint8_t> file = seed;
            for (int i = 0; i < 3; ++i) file[random() % file.size()] = uint8_t(random());
            // About a third of the rounds also shorten the file, to between 1 byte and its full
            // length, so it is never empty.
            if (random() % 3 == 0) file.resize(1 + random() % file.size());
            ASSERT_TRUE(tools::bmp::WriteFile(File(name), file));
            // The result is ignored because damage may leave a loadable cursor. A round fails only
            // by crashing or by a report from a memory checker.
            LoadCursorFromFileA(File(name));
        }
    }
}

TEST_F(ScreenState, BuiltInIndexesMapToQtShapes) {
    const std::pair<TCursor, Qt::CursorShape> cases[] = {
        {crDefault, Qt::ArrowCursor}, {crArrow, Qt::ArrowCursor},      {crHourGlass, Qt::WaitCursor},
        {crCross, Qt::CrossCursor},   {crNoDrop, Qt::ForbiddenCursor}, {crHandPoint, Qt::PointingHandCursor},
        {crIBeam, Qt::IBeamCursor},   {crNone, Qt::BlankCursor},
    };
    for (const auto& [index, shape] : cases) EXPECT_EQ(ToQCursor(index).shape(), shape) << index;
}

TEST_F(ScreenState, ScreenCursorAndHiddenPointerOverrideOurWindows) {
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    Screen->SetCursor(crHourGlass);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // ShowCursor returns a running count that starts at 0. The pointer is blank while the count is
    // negative, so two hides need two shows.
    EXPECT_EQ(ShowCursor(false), -1);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    EXPECT_EQ(ShowCursor(false), -2);
    EXPECT_EQ(ShowCursor(true), -1);
    EXPECT_EQ(ShowCursor(true), 0);
    // Back at 0 the hourglass returns, so hiding must not discard the cursor set on Screen.
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    Screen->SetCursor(crDefault);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(ShowCursor(true), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ScreenState, ClipAndPositionAreKeptInsideTheScreen) {
    TRect clip;
    ASSERT_TRUE(GetClipCursor(&clip));
    EXPECT_EQ(clip, Rect(0, 0, 1024, 768));

    TRect wanted = Rect(100, 200, 2000, 300);
    ASSERT_TRUE(ClipCursor(&wanted));
    ASSERT_TRUE(GetClipCursor(&clip));
    // Only the right edge exceeds the screen, so 2000 becomes 1024 and the other edges stay.
    EXPECT_EQ(clip, Rect(100, 200, 1024, 300));
    TPoint at;
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at, Point(100, 200));  // moved into the new clip

    ASSERT_TRUE(SetCursorPos(5000, 250));
    ASSERT_TRUE(GetCursorPos(&at));
    // The right edge is exclusive, so x stops at 1024 - 1. The y of 250 already lies between 200
    // and 299.
    EXPECT_EQ(at, Point(1023, 250));

    ASSERT_TRUE(ClipCursor(nullptr));
    EXPECT_FALSE(Screen->CursorClipped());
    // This point lies outside the old clip, so reaching it shows that passing null really lifted
    // the limit.
    ASSERT_TRUE(SetCursorPos(10, 10));
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at, Point(10, 10));
}

}  // namespace
}  // namespace ui
