/*
 * Tests the functions that read and rewrite typed group and user records through ioIsam. The
 * fixture builds both files with the user builder in a temporary folder; a test fills the key
 * numbers of a blank record, and the read call finds the match and decodes it into the same
 * record. The last test needs no files: it checks that the builder and the encoders produce the
 * same bytes.
 */
#include "records/record_access.h"

#include <gtest/gtest.h>

#include <array>

#include "isam/isam.h"
#include "records/io_isam.h"
#include "support/temp_folder.h"
#include "tools/users/users_builder.h"

namespace {

class RecordAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        const users::BuildResult built = users::BuildUserFiles(
            "G 1 Alpha\nG 2 Beta\nU 1 1 Ann\nU 2 1 Bob\nU 2 3 \"Cy\" pw\n", folder.Win("GROUP"), folder.Win("USERS"));
        ASSERT_TRUE(built.ok) << built.error;
        ASSERT_GE(groups.Open(folder.Win("GROUP"), ISM_INOUT), 0);
        ASSERT_GE(usersFile.Open(folder.Win("USERS"), ISM_INOUT), 0);
    }

    // Members are destroyed in reverse order, so both file objects go before the folder that holds
    // their files.
    orv_test::TempFolder folder;
    ioIsam groups;
    ioIsam usersFile;
};

TEST_F(RecordAccessTest, GroupLookup) {
    GroupRecord group = BlankGroupRecord();
    group.GroupId = 2;
    ASSERT_TRUE(ReadGroupRecord(groups, group));
    EXPECT_EQ(group.GroupId, 2);
    EXPECT_EQ(group.NameText(), "Beta");

    // A failed lookup must leave the caller's record alone: the number stays 9 and the name stays
    // blank.
    GroupRecord missing = BlankGroupRecord();
    missing.GroupId = 9;
    EXPECT_FALSE(ReadGroupRecord(groups, missing));
    EXPECT_EQ(missing.GroupId, 9);
    EXPECT_EQ(missing.NameText(), "");
}

TEST_F(RecordAccessTest, UserLookupByGroupThenUserAndRewrite) {
    UserRecord user = BlankUserRecord();
    user.GroupId = 2;
    user.UserId = 3;
    ASSERT_TRUE(ReadUserRecord(usersFile, user));
    EXPECT_EQ(user.NameText(), "Cy");
    EXPECT_EQ(user.RunState, RunSetUp);

    user.RunState = RunInProgress;
    user.Score = 17;
    user.QuestionTotal = 5;
    ASSERT_TRUE(RewriteUserRecord(usersFile, user));

    // A fresh blank record, so the values checked can only have come from the file.
    UserRecord again = BlankUserRecord();
    again.GroupId = 2;
    again.UserId = 3;
    ASSERT_TRUE(ReadUserRecord(usersFile, again));
    EXPECT_EQ(again.RunState, RunInProgress);
    EXPECT_EQ(again.Score, 17);
    EXPECT_EQ(again.QuestionTotal, 5);

    // The neighbour in the same group must keep its score of 0, which shows that the rewrite hit
    // user 3 alone.
    UserRecord other = BlankUserRecord();
    other.GroupId = 2;
    other.UserId = 1;
    ASSERT_TRUE(ReadUserRecord(usersFile, other));
    EXPECT_EQ(other.NameText(), "Bob");
    EXPECT_EQ(other.Score, 0);

    // User 3 exists in group 2 but not in group 1, so a lookup that ignored the group would
    // wrongly succeed here.
    UserRecord missing = BlankUserRecord();
    missing.GroupId = 1;
    missing.UserId = 3;
    EXPECT_FALSE(ReadUserRecord(usersFile, missing));
    EXPECT_EQ(missing.NameText(), "");
}

TEST(RecordTemplatesTest, UserFileBuilderWritesTheBlankTemplates) {
    UserRecord user = BlankUserRecord();
    user.GroupId = 4;
    user.UserId = 5;
    user.SetName("Dana");
    user.SetPassword("stored");
    // Zeroed first, so the comparison covers every byte of the record, not just the fields set
    // above.
    std::array<uint8_t, UserRecordSize> userBytes{};
    EncodeUserRecord(user, userBytes);
    EXPECT_EQ(users::MakeUserRecord(4, 5, "Dana", "stored"), userBytes);

    GroupRecord group = BlankGroupRecord();
    group.GroupId = 4;
    group.SetName("Pumps");
    std::array<uint8_t, GroupRecordSize> groupBytes{};
    EncodeGroupRecord(group, groupBytes);
    EXPECT_EQ(users::MakeGroupRecord(4, "Pumps"), groupBytes);
}

}  // namespace
