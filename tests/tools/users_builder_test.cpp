// The user list builder: quoted names, the fields a list may set, and line-numbered errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/crypt.h"
#include "foundation/numeric_key.h"
#include "isam/isam.h"
#include "records/io_isam.h"
#include "records/record_access.h"
#include "records/training_records.h"
#include "support/temp_folder.h"
#include "tools/users/users_builder.h"

namespace {

class UsersBuilderTest : public testing::Test {
protected:
    users::BuildResult Build(const std::string& list) {
        return users::BuildUserFiles(list, temp.Win("GROUP"), temp.Win("USERS"));
    }
    UserRecord User(int32_t group, int32_t id) {
        ioIsam file;
        UserRecord user = BlankUserRecord();
        user.GroupId = group;
        user.UserId = id;
        EXPECT_GE(file.Open(temp.Win("USERS"), ISM_INPUT, static_cast<int>(UserRecordSize)), 0);
        EXPECT_TRUE(ReadUserRecord(file, user));
        file.Close();
        return user;
    }
    orv_test::TempFolder temp;
};

TEST_F(UsersBuilderTest, QuotedNamesPasswordsAndFields) {
    const users::BuildResult built =
        Build("# a comment line\n"
              "G 1 \"NIGHT SHIFT\"\n"
              "U 1 2 \"JEAN DUPONT\" SECRET\n"
              "U 1 3 ALICE options=1 state=1 step=1 question=3 total=6 score=30 max=40 maxstep=1 kind=2\n");
    ASSERT_TRUE(built.ok) << built.error;
    EXPECT_EQ(built.groups, 1);
    EXPECT_EQ(built.users, 2);
    ioIsam groups;
    ASSERT_GE(groups.Open(temp.Win("GROUP"), ISM_INPUT, static_cast<int>(GroupRecordSize)), 0);
    GroupRecord group{};
    group.GroupId = 1;
    ASSERT_TRUE(ReadGroupRecord(groups, group));
    EXPECT_EQ(group.NameText(), "NIGHT SHIFT");
    groups.Close();

    const UserRecord jean = User(1, 2);
    EXPECT_EQ(jean.NameText(), "JEAN DUPONT");
    EXPECT_EQ(jean.PasswordText(), PrepareScrambled("SECRET", NumericKey));
    EXPECT_EQ(jean.OptionsAllowed, 0);
    EXPECT_EQ(jean.RunState, 0);  // the blank record's values stand where the list sets none
    EXPECT_EQ(jean.TriesLeft, -1);

    const UserRecord alice = User(1, 3);
    EXPECT_TRUE(alice.PasswordText().empty());
    EXPECT_EQ(alice.OptionsAllowed, 1);
    EXPECT_EQ(alice.RunState, 1);
    EXPECT_EQ(alice.Question, 3);
    EXPECT_EQ(alice.QuestionTotal, 6);
    EXPECT_EQ(alice.Score, 30);
    EXPECT_EQ(alice.MaxScore, 40);
    EXPECT_EQ(alice.QuestionKind, 2);
}

TEST_F(UsersBuilderTest, BadLinesNameTheirLineAndLeaveNoFiles) {
    const std::pair<const char*, const char*> cases[] = {
        {"G 1 \"NIGHT SHIFT\n", "line 1: a quoted name has no closing quote"},
        {"G 1 One\nU 1 1 \"A B\"C\n", "line 2: a quoted name must end its word"},
        {"G 1 One\nU 1 1 Ann colour=red\n", "line 2: unknown field colour="},
        {"G 1 One\nU 1 1 Ann options=yes\n", "line 2: options= needs a number"},
        {"G 1 One\n\nU 1 1 Ann pw extra\n", "line 3: expected name=value, not extra"},
        {"G 1 \"\"\n", "line 1: empty group name"},
        {"G 1 One\nU 1 1 \"\"\n", "line 2: empty user name"},
        {"G 1 One two\n", "line 1: expected G id name"},
    };
    for (const auto& [list, error] : cases) {
        SCOPED_TRACE(list);
        const users::BuildResult built = Build(list);
        EXPECT_FALSE(built.ok);
        EXPECT_NE(built.error.find(error), std::string::npos) << built.error;
        EXPECT_FALSE(std::filesystem::exists(temp.Host("GROUP.idx")));
    }
}

}  // namespace
