// Restoring scenes: round trips through a save, the rebuilt menu, missing pictures and
// files that are not what a save writes.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "engine/context_fixture.h"
#include "foundation/system_error_box.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/files.h"
#include "platform/ui/menus.h"
#include "platform/ui/timer.h"

namespace scene_test {
namespace {

using ContextRestoreTest = ContextTest;

// Saves scenes and loads them back, or loads context files built by hand, then checks the engine's
// objects, the controls on the form and the messages the form received. A successful load posts
// one WM_SCENEDONE unless an animation such as a blink restarts; a failed load posts none. Files
// that break a limit must be refused before the present scene is touched, whereas a missing
// picture is noticed only midway and leaves the earlier objects standing. The save tests make sure
// that a failure keeps the old file and leaves no .new file behind. This helper searches the
// engine's index lists.
bool Contains(const TArray<int>& list, int value) {
    for (unsigned i = 0; i < list.Count; ++i)
        if (list.Items[i] == value) return true;
    return false;
}

TEST_F(ContextRestoreTest, EmptySceneRestoresWithTheTimerOffAndOneSceneDone) {
    TVTE& engine = MakeEngine();
    ASSERT_TRUE(engine.SaveScene(Context));
    // The background and the panel are saved even when the scene holds no other object, hence two
    // records.
    EXPECT_EQ(ReadBytes("CTX/SCENE.CTX").size(), 2 * ContextRecordSize);

    ASSERT_TRUE(engine.LoadScene(Context));
    EXPECT_EQ(engine.ZOrder[KindBmp].Count, 0u);
    EXPECT_EQ(engine.FindObject(BackgroundId, KindBackground), engine.BackgroundObject());
    EXPECT_EQ(engine.FindObject(PanelId, KindPanel), engine.PanelObject());
    // Nothing is animated, so the timer has no reason to run.
    EXPECT_FALSE(engine.Timer->Enabled());
    EXPECT_EQ(SceneDone(), 1);
}

TEST_F(ContextRestoreTest, FixedObjectsTakeTheirSavedPictureAndPlace) {
    WritePlain("BMP/BACK.BMP", GreenColour, ImageWidth, ImageHeight);
    RecordBuilder background = FixedRecord(KindBackground).Text(offset::BitmapName, "BMP\\BACK.BMP");
    // 636 and 640 are the X and Y fields, which become the panel's Left and Top.
    RecordBuilder panel = FixedRecord(KindPanel).I32(636, 7).I32(640, 8).I32(offset::Height, 9).I32(offset::Width, 10);
    panel.U8(offset::Visible, 0);
    WriteContext({background, panel});

    TVTE& engine = MakeEngine();
    ASSERT_TRUE(engine.LoadScene(Context));
    EXPECT_EQ(Shown(0, 0), ToColor(GreenColour));
    EXPECT_EQ(panel_->Left(), 7);
    EXPECT_EQ(panel_->Top(), 8);
    EXPECT_EQ(panel_->Height(), 9);
    EXPECT_EQ(panel_->Width(), 10);
    EXPECT_FALSE(panel_->Visible());
    // The saved place goes to the engine's own panel object as well as to the control, and the two
    // must agree.
    EXPECT_EQ(engine.PanelObject()->X, 7);
}

TEST_F(ContextRestoreTest, BmpComesBackWithItsPlaceHintAndCursor) {
    WritePlain("BMP/P.BMP", RedColour);
    TVTE& engine = MakeEngine();
    Sprite& saved = AddBmp(7);
    ASSERT_TRUE(saved.LoadBitmap("BMP\\P.BMP", 10, 20));
    saved.CreateImage();
    saved.SetHint("a hint of thirty characters...");
    ASSERT_TRUE(saved.SetCursor("curs05"));
    ASSERT_TRUE(engine.SaveScene(Context));

    // The scene is emptied first, and the object is looked up afresh below, so the checks concern
    // what the file brought back.
    engine.Reset();
    ASSERT_TRUE(engine.LoadScene(Context));
    Sprite* object = engine.FindObject(7, KindBmp);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->X, 10);
    EXPECT_EQ(object->Y, 20);
    // The hint field is 21 bytes with its terminator, so the 30 characters come back as the first
    // 20.
    EXPECT_STREQ(object->Hint, "a hint of thirty cha");
    EXPECT_EQ(object->Cursor, 34);
    ASSERT_NE(object->Image, nullptr);
    EXPECT_EQ(object->Image->Left(), 10);
    // The object and its image control each hold the cursor number, and both must be restored.
    EXPECT_EQ(object->Image->Cursor(), 34);
    EXPECT_EQ(object->Image->Hint(), "a hint of thirty cha");
    EXPECT_TRUE(object->Image->ShowHint());
    // Drawn at once: opaque, since the picture has no mask.
    EXPECT_EQ(Shown(10, 20), ToColor(RedColour));
    EXPECT_EQ(SceneDone(), 1);
}

TEST_F(ContextRestoreTest, BlinkingObjectRestartsAsADaemonWithoutSceneDone) {
    WritePlain("BMP/P.BMP", RedColour);
    TVTE& engine = MakeEngine();
    Sprite& saved = AddBmp(8);
    ASSERT_TRUE(saved.LoadBitmap("BMP\\P.BMP", 1, 1));
    saved.Motion = MotionBlink;
    saved.BlinkPeriod = 3;
    // The count, and the Daemon flag below, are saved with values that the restore has to replace:
    // 2 becomes 0 and 0 becomes 1.
    saved.BlinkCount = 2;
    saved.Daemon = 0;
    ASSERT_TRUE(engine.SaveScene(Context));

    engine.Reset();
    ASSERT_TRUE(engine.LoadScene(Context));
    Sprite* object = engine.FindObject(8, KindBmp);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Daemon, 1);
    EXPECT_EQ(object->Sync, 0);
    EXPECT_EQ(object->BlinkCount, 0);
    // Animated holds indexes, not ids, so id 8 is turned into its index before the search.
    EXPECT_TRUE(Contains(engine.Animated[KindBmp], engine.FindIndex(8, KindBmp)));
    EXPECT_TRUE(engine.Timer->Enabled());
    // A restored blink runs on as a daemon, so the scene has no end to report.
    EXPECT_EQ(SceneDone(), 0);
}

TEST_F(ContextRestoreTest, MetrixSavedHalfwayShowsItsTargetValue) {
    WriteDigits();
    WriteScript("Q01", "MetrixLin 0.0, 7.5, 1, 0, 0 @9/2\n");
    TVTE& engine = MakeEngine();
    Sprite& saved = AddBmp(9);
    ASSERT_TRUE(saved.LoadBitmap("BMP\\D.BMP", 0, 0));
    CopyField(saved.Script, "Q01");
    saved.Motion = MotionMetrixLin;
    // Saved at 2.5 on the way to 7.5 in steps of 0.5. The restore jumps to the target and clears
    // the step instead of counting on.
    saved.Value = 2.5f;
    saved.ValueTo = 7.5f;
    saved.ValueStep = 0.5f;
    saved.Decimals = 1;
    ASSERT_TRUE(engine.SaveScene(Context));

    engine.Reset();
    ASSERT_TRUE(engine.LoadScene(Context));
    Sprite* object = engine.FindObject(9, KindBmp);
    ASSERT_NE(object, nullptr);
    EXPECT_FLOAT_EQ(object->Value, 7.5f);
    EXPECT_EQ(object->ValueWidth, 3);
    // "7.5": three digit pictures of 2 pixels side by side.
    EXPECT_EQ(object->Width, 6);
    EXPECT_EQ(object->ValueStep, 0.0f);
    // The timer runs although the value has already reached its target.
    EXPECT_TRUE(engine.Timer->Enabled());
}

TEST_F(ContextRestoreTest, MagnifierKeepsItsSavedSizeEvenWithoutAHeight) {
    WritePlain("BMP/P.BMP", RedColour);
    // The record names no zoom picture and has height 0, but 708 and 712 give the magnifier a
    // height of 8 and a width of 10. The object's own picture then serves as the zoom picture.
    WriteScene({BmpRecord(12, "BMP\\P.BMP").I32(offset::Height, 0).I32(708, 8).I32(712, 10)});

    TVTE& engine = MakeEngine();
    ASSERT_TRUE(engine.LoadScene(Context));
    Sprite* object = engine.FindObject(12, KindBmp);
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->ZoomName, "BMP\\P.BMP");
    EXPECT_EQ(object->ZoomHeight, 8);
    EXPECT_EQ(object->ZoomWidth, 10);
    ASSERT_NE(object->Image, nullptr);
    ASSERT_TRUE(object->Image->OnMouseDown);
    // The magnifier exists only while the button is held: pressing creates it with the saved size,
    // and releasing removes it.
    object->Image->OnMouseDown(object->Image, ui::mbLeft, {}, 1, 2);
    ASSERT_NE(object->Magnifier, nullptr);
    EXPECT_EQ(object->Magnifier->Height(), 8);
    EXPECT_EQ(object->Magnifier->Width(), 10);
    object->Image->OnMouseUp(object->Image, ui::mbLeft, {}, 1, 2);
    EXPECT_EQ(object->Magnifier, nullptr);
}

TEST_F(ContextRestoreTest, TagMenuIsRebuiltAndReportsTheChosenLine) {
    WritePlain("BMP/P.BMP", RedColour);
    // The first text becomes the default item. The second is split at its line breaks, and its
    // first line, "title", does not appear in the menu.
    WriteTagCatalogue("VALVE", {"Valve:1", "title\nopen\nclose\nhold"});
    WriteScene({BmpRecord(11, "BMP\\P.BMP").Text(offset::Tag, "VALVE")});

    TVTE& engine = MakeEngine();
    ASSERT_TRUE(engine.LoadScene(Context));
    Sprite* object = engine.FindObject(11, KindBmp);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(object->Image, nullptr);
    ui::TMenuItem* items = object->Image->PopupMenu()->Items();
    // Six items: the hidden tag, the default item, a separator and the three choices.
    ASSERT_EQ(items->Count(), 6);
    const char* captions[] = {"VALVE", "Valve:1", "-", "open", "close", "hold"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(items->Items(i)->Caption(), captions[i]) << i;
    EXPECT_FALSE(items->Items(0)->Visible());
    EXPECT_TRUE(items->Items(1)->Default());

    items->Items(4)->Click();
    // Choices are counted from 1 after the separator, so "close" at item 4 reports 4 - 2 = 2.
    EXPECT_EQ(object->Image->Tag(), 2);
    EXPECT_EQ(form_->Count(WM_SCENECLICK), 1);
}

TEST_F(ContextRestoreTest, MissingTagCatalogueLeavesAnEmptyMenu) {
    WritePlain("BMP/P.BMP", RedColour);
    WriteScene({BmpRecord(11, "BMP\\P.BMP").Text(offset::Tag, "NONE")});
    TVTE& engine = MakeEngine();
    ASSERT_TRUE(engine.LoadScene(Context));
    Sprite* object = engine.FindObject(11, KindBmp);
    ASSERT_NE(object, nullptr);
    // The menu object is still there, only without items, and the load counts as a success.
    EXPECT_EQ(object->Image->PopupMenu()->Items()->Count(), 0);
    EXPECT_EQ(SceneDone(), 1);
}

TEST_F(ContextRestoreTest, MissingPictureStopsAfterTheRecordsBeforeIt) {
    WritePlain("BMP/A.BMP", RedColour);
    WritePlain("BMP/C.BMP", BlueColour);
    WriteScene({BmpRecord(1, "BMP\\A.BMP"), BmpRecord(2, "BMP\\GONE.BMP"), BmpRecord(3, "BMP\\C.BMP")});
    TVTE& engine = MakeEngine();
    OptionFlags = OPT_DEBUG;
    // The load goes record by record: 1 is created, 2 fails for want of its picture, and 3 is
    // never reached even though its picture exists. What was created before the failure stays.
    EXPECT_FALSE(engine.LoadScene(Context));
    EXPECT_NE(engine.FindObject(1, KindBmp), nullptr);
    EXPECT_EQ(engine.FindObject(3, KindBmp), nullptr);
    EXPECT_EQ(SceneDone(), 0);
    // Option D names the missing file in a message.
    EXPECT_EQ(boxes_.calls.size(), 1u);
}

TEST_F(ContextRestoreTest, FilesASaveCannotWriteLeaveTheSceneAlone) {
    WritePlain("BMP/P.BMP", RedColour);
    std::vector<RecordBuilder> tooMany;
    // The ids run from 100 to 200 without a repeat, so the number of records is the only thing
    // wrong with this file.
    for (int i = 0; i < 101; ++i) tooMany.push_back(BmpRecord(int16_t(100 + i), "BMP\\P.BMP"));
    // Each case spoils one property of a file that would otherwise load. The places near the ends
    // of the int range matter because adding a size to them overflows: INT32_MAX - 2 has room for
    // a width of 2 at most. Id 0x10001 differs from 1 as a 32-bit number, but its low 16 bits are
    // 1 as well.
    const struct {
        const char* name;
        std::vector<RecordBuilder> records;
    } cases[] = {
        {"kind 7", {BmpRecord(1, "BMP\\P.BMP").I32(offset::Kind, 7)}},
        {"101 Bmp records", tooMany},
        {"an id twice", {BmpRecord(1, "BMP\\P.BMP"), BmpRecord(1, "BMP\\P.BMP")}},
        {"a negative height", {BmpRecord(1, "BMP\\P.BMP").I32(offset::Height, -4)}},
        {"a 32767 x 32767 picture", {BmpRecord(1, "BMP\\P.BMP").I32(offset::Height, 32767).I32(offset::Width, 32767)}},
        {"a height above what a scene shows", {BmpRecord(1, "BMP\\P.BMP").I32(offset::Height, 2049)}},
        {"a magnifier above what a scene shows", {BmpRecord(1, "BMP\\P.BMP").I32(708, 4096).I32(712, 4096)}},
        {"X near INT_MAX", {BmpRecord(1, "BMP\\P.BMP", INT32_MAX - 2, 0)}},
        {"Y near INT_MIN", {BmpRecord(1, "BMP\\P.BMP", 0, INT32_MIN + 1)}},
        {"a previous place near INT_MAX", {BmpRecord(1, "BMP\\P.BMP").I32(652, INT32_MAX).I32(696, 4)}},
        {"an id twice in its low 16 bits", {BmpRecord(1, "BMP\\P.BMP"), BmpRecord(1, "BMP\\P.BMP").I32(0, 0x10001)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TVTE& engine = MakeEngine();
        // Object 50 stands for the scene on show. Finding the same object at the same address
        // after the refusal proves that the load did not reset or rebuild anything.
        Sprite& kept = AddBmp(50);
        WriteScene(c.records);
        EXPECT_FALSE(engine.LoadScene(Context));
        EXPECT_EQ(engine.FindObject(50, KindBmp), &kept);
        EXPECT_EQ(engine.ZOrder[KindBmp].Count, 1u);
    }
    // The form is shared by all the cases and its message list is not cleared, so this one check
    // covers every round.
    EXPECT_EQ(SceneDone(), 0);
}

TEST_F(ContextRestoreTest, UnterminatedTextsAShortTailAndVideosAreTolerated) {
    WritePlain("BMP/P.BMP", RedColour);
    RecordBuilder unterminated = BmpRecord(1, "BMP\\P.BMP");
    // Each text fills its field to the last byte and leaves no room for a terminator. The restore
    // gives up the last character for one, so 21 becomes 20 and 260 becomes 259.
    unterminated.Text(offset::Ident, std::string(21, 'I'))
        .Text(offset::Script, std::string(21, 'S'))
        .Text(offset::ZoomName, std::string(260, 'Z'))
        .Text(offset::Hint, std::string(21, 'H'));
    RecordBuilder video = BmpRecord(2, "AVI\\CLIP.AVI").I32(offset::Kind, KindAvi);
    // The 100 bytes at the end are less than a record and are ignored. The video record is
    // accepted but creates no object.
    WriteScene({unterminated, video}, Bytes(100, 0x5A));

    TVTE& engine = MakeEngine();
    ASSERT_TRUE(engine.LoadScene(Context));
    Sprite* object = engine.FindObject(1, KindBmp);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(std::string(object->Ident), std::string(20, 'I'));
    EXPECT_EQ(std::string(object->Script), std::string(20, 'S'));
    EXPECT_EQ(std::string(object->ZoomName), std::string(259, 'Z'));
    EXPECT_EQ(std::string(object->Hint), std::string(20, 'H'));
    EXPECT_EQ(engine.ObjectIds[KindAvi].Count, 0u);
    EXPECT_EQ(SceneDone(), 1);
}

TEST_F(ContextRestoreTest, ASaveOutsideTheProgramAndProductFoldersIsRefused) {
    TVTE& engine = MakeEngine();
    AddBmp(1);
    const std::filesystem::path folder(folder_);
    // The neighbour's name begins with the folder's own name, so comparing leading characters
    // alone would take it for a place inside.
    const std::string beside = folder.filename().string() + "-beside";
    const std::filesystem::path parent = folder.parent_path();
    // Three spellings of a place next to the folder: climbing out at once, going into CTX and then
    // up twice, and a host path with ".." in its middle.
    const std::string names[] = {"..\\" + beside + "\\CTX\\S01.CTX", "CTX\\..\\..\\" + beside + ".CTX",
                                 folder_ + "/../" + beside + "-host.CTX"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(engine.SaveScene(name));
    }
    for (const std::string& written : {beside, beside + ".CTX", beside + ".CTX.new", beside + "-host.CTX"}) {
        EXPECT_FALSE(std::filesystem::exists(parent / written)) << written;
        // Leftovers are removed even if the check fails, so that a bad run does not spoil the next
        // one.
        std::filesystem::remove_all(parent / written);
    }
    // The same engine can save inside the folder, so the refusals above were due to the place.
    EXPECT_TRUE(engine.SaveScene("CTX\\INSIDE.CTX"));
}

TEST_F(ContextRestoreTest, UnopenableFilesFail) {
    TVTE& engine = MakeEngine();
    EXPECT_FALSE(engine.LoadScene("CTX\\MISSING.CTX"));
    // A folder that already has the file's name makes the save fail, and it must survive the
    // attempt.
    std::filesystem::create_directories(Host("CTX/FOLDER.CTX"));
    EXPECT_FALSE(engine.SaveScene("CTX\\FOLDER.CTX"));
    EXPECT_TRUE(std::filesystem::is_directory(Host("CTX/FOLDER.CTX")));
    EXPECT_EQ(SceneDone(), 0);
}

TEST_F(ContextRestoreTest, FailedSaveKeepsThePreviousContext) {
    const Bytes previous(ContextRecordSize, 0x42);
    WriteBytes("CTX/SCENE.CTX", previous);
    TVTE& engine = MakeEngine();
    // With the two fixed objects this makes seven records, well above the one record that the
    // limit lets through.
    for (int id = 1; id <= 5; ++id) AddBmp(id);

    // Files may not grow past one record while the save runs.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the size limit raises SIGXFSZ, which would end the test program. When the signal is
    // ignored, the write fails with an error instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, because raising a hard limit again needs privileges.
    small.rlim_cur = ContextRecordSize;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool result = engine.SaveScene(Context);
    // The limit and the handler apply to the whole process, so both are put back before any check
    // can fail or other files are written.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(result);
    EXPECT_EQ(ReadBytes("CTX/SCENE.CTX"), previous);
    EXPECT_FALSE(std::filesystem::exists(Host("CTX/SCENE.CTX.new")));
}

TEST_F(ContextRestoreTest, FailedSaveShowsTheFailedWritesReason) {
    struct Case {
        int err;
        const char* caption;
    };
    const Case cases[] = {
        {ENOSPC, "There is not enough space on the disk."},
        {EIO, "A device attached to the system is not functioning."},
    };
    TVTE& engine = MakeEngine();
    for (int id = 1; id <= 5; ++id) AddBmp(id);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        boxes_.calls.clear();
        // A failed name lookup on the way must not stand in for the write's failure.
        rt::SetLastError(rt::ERROR_FILE_NOT_FOUND);
        // Writes alone fail; returning 0 lets every other file operation go ahead.
        rt::SetIoFaultHook([&](rt::IoOp op, int) { return op == rt::IoOp::Write ? c.err : 0; });
        const bool saved = engine.SaveScene(Context);
        rt::SetIoFaultHook(nullptr);
        EXPECT_FALSE(saved);
        // As the main window reports a failed save.
        SystemErrorBox(Context, -1);
        // The list was cleared for this round, so a count of one also shows that SaveScene put up
        // no box of its own.
        ASSERT_EQ(boxes_.calls.size(), 1u);
        EXPECT_EQ(boxes_.calls[0].caption, c.caption);
        EXPECT_FALSE(std::filesystem::exists(Host("CTX/SCENE.CTX.new")));
    }
}

}  // namespace
}  // namespace scene_test
