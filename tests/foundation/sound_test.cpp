/*
 * Checks that sound requests reach the media service with the right file name and flags, and that
 * failures are shown only under the debug option. A recorder takes the place of playback: it
 * stores every call and answers with accept, which lets a test play a refusing service.
 * PlaySoundByIndex looks its name up in the table SND.MSG, which also supplies the texts of the
 * error boxes.
 */
#include "foundation/sound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/options.h"
#include "platform/media/wave_sound.h"
#include "working_folder_fixture.h"

namespace {

// The program folder is also the working folder, where "SND" and "MSG" are looked up.
class SoundTest : public WorkingFolderTest {
protected:
    void SetUp() override {
        WorkingFolderTest::SetUp();
        // The callback captures this fixture, so TearDown has to remove it before the object goes
        // away.
        media::SetSoundRecorder([this](const media::SoundCall& call) {
            calls.push_back(call);
            return accept;
        });
        // Four bytes are enough, because the recorder never decodes the file; it only has to
        // exist.
        WriteBytes("SND/BEEP.WAV", "RIFF");
    }

    void TearDown() override {
        media::SetSoundRecorder(nullptr);
        WorkingFolderTest::TearDown();
    }

    // Entries count from 0: the box caption, the text for a missing file, the text for a missing
    // entry, and then sound names from 3 on. Index 3 is thus BEEP, and 5 equals the count and is
    // out of range.
    void WriteTable() { WriteKeyed("MSG/SND.MSG", {"Sound error", "Missing %1", "No such entry", "BEEP", "NOPE"}); }

    bool accept = true;
    std::vector<media::SoundCall> calls;
};

TEST_F(SoundTest, PlaysExistingFilesWithTheGivenFlags) {
    EXPECT_EQ(PlaySoundFile("BEEP", 9), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "SND\\BEEP.WAV");
    EXPECT_EQ(calls[0].flags, 9u);
    accept = false;
    EXPECT_EQ(PlaySoundFile("BEEP", 1), 0) << "the service refused";
}

TEST_F(SoundTest, NullNameAndSilentOptionStopTheSound) {
    EXPECT_EQ(PlaySoundFile(nullptr, 9), 1);
    // Silence does not skip the service: the request becomes a stop call, the same as for a null
    // name. The caller's flags, 9, give way to SND_ASYNC and the result is still 1.
    OptionFlags = OPT_SILENT;
    EXPECT_EQ(PlaySoundFile("BEEP", 9), 1);
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.name, "");
        EXPECT_EQ(call.flags, media::SND_ASYNC);
    }
}

TEST_F(SoundTest, MissingFileBoxesOnlyWithDebugOption) {
    WriteTable();
    EXPECT_EQ(PlaySoundFile("NOPE", 1), 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(boxes.empty());

    OptionFlags = OPT_DEBUG;
    EXPECT_EQ(PlaySoundFile("NOPE", 1), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Sound error");
    EXPECT_EQ(boxes[0].text, std::string("Missing SND\\NOPE.WAV\n") + std::strerror(ENOENT));
    EXPECT_EQ(boxes[0].flags, ui::MB_ICONERROR);

    // Without the table there is no caption or "Missing" text to use, so the box falls back to the
    // file name and the bare system error.
    std::filesystem::remove(Host("MSG/SND.MSG"));
    EXPECT_EQ(PlaySoundFile("NOPE", 1), 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, "SND\\NOPE.WAV");
    EXPECT_EQ(boxes[1].text, std::strerror(ENOENT));
}

TEST_F(SoundTest, PlayByIndexUsesTheSoundNameTable) {
    EXPECT_EQ(PlaySoundByIndex(3, 1), 0) << "no table";
    WriteTable();
    EXPECT_EQ(PlaySoundByIndex(3, 1), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "SND\\BEEP.WAV");
    EXPECT_EQ(PlaySoundByIndex(4, 1), 0) << "entry names a missing file";
    EXPECT_EQ(PlaySoundByIndex(5, 1), 0) << "entry equal to the count";
    // Still the one call from index 3: neither failed lookup got as far as the service.
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(boxes.empty());

    OptionFlags = OPT_DEBUG;
    EXPECT_EQ(PlaySoundByIndex(5, 1), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No such entry");
    EXPECT_EQ(boxes[0].caption, "Sound error");
}

}  // namespace
