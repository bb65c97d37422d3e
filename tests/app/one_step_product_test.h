// The one-step product of the run's tests: Directory= PMP and Start= 1, a step of two
// answer-button questions and an information page, and user 1 of group 1 in PROD/ABC/GB with
// the GROUP and USERS files open. Scenes are skipped and the generator is seeded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/training_run.h"
#include "foundation/history_file.h"
#include "foundation/options.h"
#include "isam/isam.h"
#include "platform/runtime/clock.h"
#include "records/record_access.h"
#include "records/record_files.h"
#include "support/training_product_test.h"

using orv_test::RunQuestion;

// Tests derive from this class to start with the data files written and both record files open.
// They then compare what a run left behind through Stored, ScoreFile and History.
class OneStepProductTest : public orv_test::TrainingProductTest {
protected:
    static constexpr const char* DataFolder = "PROD/ABC/GB";

    void SetUp() override {
        // A fatal failure inside a helper returns from that helper alone, so the macro is needed
        // to end SetUp too.
        ASSERT_NO_FATAL_FAILURE(EnterProgramFolder("ABC.1"));
        OptionFlags = OPT_NOSCENE;
        // A fixed seed makes whatever draws from the generator repeat from run to run.
        rt::SRand(7);
        AppConfig.Set(CfgDirectory, "PMP");
        AppConfig.Set(CfgStart, "1");
        WriteCommon();
        MessageKey = static_cast<uint16_t>(NumericKey);
        WriteStep({{"Which valve?", "\nValve A\nValve B\nValve C", "X100 Y50 W200\n## Not A\n## Yes, B\n## Not C",
                    "K[2100:200] BR2 PT10 LDE- F7 P0:[-]"},
                   {"Pressure?", "\nLow\nHigh", "\n## Too low\n## Right", "K[2100:200] BR2 PT5 LDE- F8 P0:[-]"},
                   {"Well done", "\n", "", ""}});
        // The user data has to be built before the opens below, which expect existing files, and
        // MakeRecordFiles has to run before GroupFile and UserFile are used.
        ASSERT_NO_FATAL_FAILURE(BuildUsers("G 1 Pumps\nU 1 1 Anna\n", DataFolder, DataFolder));
        MakeRecordFiles();
        // Each file gets its key before it is opened: groups by id, users by group and id. A
        // negative result from Open counts as failure.
        GroupFile->SetKey(SK_ID);
        ASSERT_GE(GroupFile->Open(temp.Win(std::string(DataFolder) + "/GROUP"), ISM_INOUT, GroupRecordLength), 0);
        UserFile->SetKey(SK_GROUP_ID);
        ASSERT_GE(UserFile->Open(temp.Win(std::string(DataFolder) + "/USERS"), ISM_INOUT, UserRecordLength), 0);
    }

    void TearDown() override {
        // RunFromCD is program-wide, so a test that set it must not pass it on to the next one.
        RunFromCD = 0;
        LeaveProgramFolder();
    }

    void WriteCommon() {
        // Holds numbers 0 to 204, and those not set below stay empty. A text with a higher number
        // needs a larger vector first.
        std::vector<std::string> texts(205);
        texts[4] = "Welcome";
        texts[33] = "Stop the training?";
        texts[45] = "Are you %1?";
        texts[46] = "Group %1";
        texts[55] = "Step %1";
        texts[57] = "Score %1";
        texts[59] = "Bad context line (%1 values, message %2): %3";
        texts[60] = "End";
        texts[61] = "Training finished";
        texts[62] = "Start";
        texts[68] = "Right, %1 points";
        texts[69] = "Answer %1 is wrong";
        texts[75] = "See page %1";
        texts[76] = "Error";
        texts[78] = "Score file %1 %2";
        texts[101] = "metric";
        texts[200] = "%1 works elsewhere";
        texts[201] = "In use";
        texts[202] = "Server %1 is silent";
        texts[203] = "Server";
        texts[204] = "error %1";
        LoadCommon(std::move(texts));
    }

    // The progress record of user 1 of group 1 as the user file holds it.
    UserRecord Stored() {
        UserRecord record = BlankUserRecord();
        // A failed read marks the test as failed but does not stop it, and the record is still
        // returned to the caller.
        EXPECT_TRUE(ReadUserRecord(*UserFile, record));
        return record;
    }
    std::string ScoreFile() { return temp.Read(std::string(DataFolder) + "/SCO001.001"); }
    std::string History() {
        // The history file may still be open, so pending output is flushed before the file is read
        // by name.
        HistoryFile.Flush();
        return temp.Read(std::string(DataFolder) + "/HST001.001");
    }
};
