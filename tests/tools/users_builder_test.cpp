// The user list builder: quoted names, the fields a list may set, and line-numbered errors.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "foundation/crypt.h"
#include "foundation/numeric_key.h"
#include "isam/isam.h"
#include "platform/runtime/files.h"
#include "records/io_isam.h"
#include "records/record_access.h"
#include "records/training_records.h"
#include "support/kill_at_each_operation.h"
#include "support/temp_folder.h"
#include "tools/maker_command.h"
#include "tools/users/users_builder.h"

namespace {

class UsersBuilderTest : public testing::Test {
protected:
    users::BuildResult Build(const std::string& list) {
        return users::BuildUserFiles(list, temp.Win("GROUP"), temp.Win("USERS"));
    }
    std::string GroupName(int32_t id) {
        ioIsam groups;
        GroupRecord group{};
        group.GroupId = id;
        EXPECT_GE(groups.Open(temp.Win("GROUP"), ISM_INPUT, static_cast<int>(GroupRecordSize)), 0);
        EXPECT_TRUE(ReadGroupRecord(groups, group));
        groups.Close();
        return std::string(group.NameText());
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
    EXPECT_EQ(GroupName(1), "NIGHT SHIFT");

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
    const struct {
        const char* list;
        int line;
        const char* error;
    } cases[] = {
        {"G 1 \"NIGHT SHIFT\n", 1, "a quoted name has no closing quote"},
        {"G 1 One\nU 1 1 \"A B\"C\n", 2, "a quoted name must end its word"},
        {"G 1 One\nU 1 1 Ann colour=red\n", 2, "unknown field colour="},
        {"G 1 One\nU 1 1 Ann options=yes\n", 2, "options= needs a number"},
        {"G 1 One\n\nU 1 1 \"Ann\" pw extra\n", 3, "expected name=value, not extra"},
        {"G 1 \"\"\n", 1, "empty group name"},
        {"G 1 One\nU 1 1 \"\"\n", 2, "empty user name"},
        {"G 1 One two\n", 1, "a group name with blanks is written in double quotes"},
        // Unquoted, the second word would silently become ANNE's password.
        {"G 1 One\nU 1 1 ANNE MARIE\n", 2, "a name with blanks is written in double quotes"},
        {"G 1 One\nU 1 1 LUC SECRET\n", 2, "a password follows only a quoted name"},
        {"G 1 One\nU 2 1 LUC\n", 2, "user 1 of group 2 (LUC): no line \"G 2 name\" defines the group"},
        {"G 1 One\nU 1 1 LUC\n# again\nU 1 1 ANNE\n", 4, "user 1 of group 1 (ANNE) is already defined on line 2"},
        {"G 1 One\nG 1 Two\n", 2, "group 1 is already defined on line 1"},
        // The prompt drops blanks at the ends and sends what the keyboard types.
        {"G 1 One\nU 1 2 \"LUC\" \" PUMP\"\n", 2, "a password cannot begin or end with a blank"},
        {"G 1 One\nU 1 2 \"LUC\" \"\"\n", 2, "an empty password: leave it out for a user without one"},
        {"G 1 One\nU 1 2 \"LUC\" P\xC3\x9CMP\n", 2, "plain ASCII letters, digits and signs only"},
        // A '=' makes the password's word a field, which names the rule it breaks.
        {"G 1 One\nU 1 2 \"LUC\" FL=x\n", 2,
         "step, first, question, total, base, tries, state, score, max, maxstep, history, retries); and a password "
         "holds no ="},
        // The program shows names in Windows-1252; a name it has no bytes for is refused.
        {"G 1 \"P \xE2\x89\xA5 2\"\n", 1, "group name: \"\xE2\x89\xA5\" (U+2265) is not in Windows-1252"},
        {"G 1 One\nU 1 2 \"\xE2\x86\x92LUC\"\n", 2, "user name: \"\xE2\x86\x92\" (U+2192) is not in Windows-1252"},
        {"G 1 One\nU 1 2 \"H\xC9L\xC8NE\"\n", 2, "user name: not UTF-8"},
        // A typed name keeps no blank at its ends, so LUC could never confirm his.
        {"G 1 One\nU 1 3 \"LUC \"\n", 2,
         "user name \"LUC \" ends with a blank, which the trainee cannot type to confirm his name: write \"LUC\""},
        {"G 1 One\nU 1 3 \"\tLUC\"\n", 2, "user name \"\tLUC\" begins with a tab"},
        {"G 1 One\nU 1 3 \"LUC\xC2\xA0\" PUMP\n", 2, "ends with a non-breaking space (U+00A0)"},
        {"G 1 \" TEAM A\"\n", 1, "group name \" TEAM A\" begins with a blank: write \"TEAM A\""},
        {"G 1 One\nU 1 3 \"  \"\n", 2, "empty user name: \"  \" holds blanks only"},
        // The quotes a word processor writes quote nothing.
        {"G 1 One\nU 1 1 \xE2\x80\x9C"
         "ANNE MARIE\xE2\x80\x9D\n",
         2,
         "\xE2\x80\x9C (U+201C) is a typographic quote, which quotes nothing here: write a name in straight double "
         "quotes"},
        {"G 1 One\nU 1 1 \xE2\x80\x9E"
         "LUC\xE2\x80\x9C\n",
         2, "(U+201E) is a typographic quote"},
        {"G 1 \xC2\xAB"
         "TEAM\xC2\xBB\n",
         1, "(U+00AB) is a typographic quote"},
        // Nothing to build: the files already there stay (see the command table).
        {"", 1, "the list defines no group and no user, so there is nothing to build"},
        {"# groups to come\n\n", 2, "the list defines no group and no user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const users::BuildResult built = Build(c.list);
        EXPECT_FALSE(built.ok);
        EXPECT_EQ(built.line, c.line);
        EXPECT_NE(built.error.find(c.error), std::string::npos) << built.error;
        EXPECT_FALSE(std::filesystem::exists(temp.Host("GROUP.idx")));
    }
}

// The prompt upper-cases what the trainee types, so a password is stored in capitals: LUC
// logs in with "flame" or "FLAME" alike, and "DE PUMP" keeps its inner blank.
TEST_F(UsersBuilderTest, PasswordsAreStoredAsThePromptTypesThem) {
    const users::BuildResult built =
        Build("G 1 One\nU 1 1 \"ANNE\" FLAME\nU 1 2 \"LUC\" flame\nU 1 3 \"MARC\" \"De pump-2\"\n");
    ASSERT_TRUE(built.ok) << built.line << ": " << built.error;
    EXPECT_EQ(User(1, 1).PasswordText(), PrepareScrambled("FLAME", NumericKey));
    EXPECT_EQ(User(1, 2).PasswordText(), PrepareScrambled("FLAME", NumericKey));
    EXPECT_EQ(User(1, 3).PasswordText(), PrepareScrambled("DE PUMP-2", NumericKey));
}

// Names written in UTF-8 are stored in Windows-1252, as the user list shows them; their length
// counts the stored characters.
TEST_F(UsersBuilderTest, AccentedNamesAreStoredInWindows1252) {
    std::string long22;
    for (int i = 0; i < 22; ++i) long22 += "\xC3\x89";
    const users::BuildResult built =
        Build("G 1 \"\xC3\x89QUIPE\"\nU 1 1 \"H\xC3\x89L\xC3\x88NE\"\nU 1 2 \"" + long22 + "\"\n");
    ASSERT_TRUE(built.ok) << built.line << ": " << built.error;
    EXPECT_EQ(GroupName(1), "\xC9QUIPE");
    EXPECT_EQ(User(1, 1).NameText(), "H\xC9L\xC8NE");
    EXPECT_EQ(User(1, 2).NameText(), std::string(22, '\xC9'));
}

TEST_F(UsersBuilderTest, QuotedNamesCarryPasswordsAndGroupsMayFollowTheirUsers) {
    const users::BuildResult built = Build("U 1 1 \"ANNE MARIE\"\nU 1 2 \"LUC\" SECRET\nG 1 \"TEAM A\"\n");
    ASSERT_TRUE(built.ok) << built.line << ": " << built.error;
    EXPECT_EQ(User(1, 1).NameText(), "ANNE MARIE");
    EXPECT_TRUE(User(1, 1).PasswordText().empty());
    EXPECT_EQ(User(1, 2).PasswordText(), PrepareScrambled("SECRET", NumericKey));
}

// The command as the build runs it: "LIST:LINE: reason" and nothing made, or both files made
// in folders it creates.
TEST_F(UsersBuilderTest, CommandTable) {
    const struct {
        const char* list;
        int line;  // 0: accepted
        const char* error;
    } cases[] = {
        {"G 1 \"TEAM A\"\nU 1 1 ANNE MARIE\n", 2, "a name with blanks is written in double quotes"},
        {"G 1 \"TEAM A\"\nU 1 1 \"ANNE MARIE\"\nU 1 2 \"LUC\" SECRET\n", 0, ""},
        {"G 1 \"TEAM A\"\nU 3 1 LUC\n", 2, "no line \"G 3 name\" defines the group"},
        {"G 1 \"TEAM A\"\nU 1 1 LUC\nU 1 1 LUC\n", 3, "user 1 of group 1 (LUC) is already defined on line 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        temp.Write("users.txt", c.list);
        const orv_test::MakerRun run = orv_test::RunMaker(
            ORV_USERS_PATH, {temp.Host("users.txt"), temp.Host("out/TEAM/GROUP"), temp.Host("out/TEAM/USERS")},
            temp.Host("stderr.txt"));
        if (c.line == 0) {
            EXPECT_EQ(run.rc, 0) << run.err;
            EXPECT_TRUE(std::filesystem::exists(temp.Host("out/TEAM/GROUP.idx")));
            EXPECT_TRUE(std::filesystem::exists(temp.Host("out/TEAM/USERS.dat")));
        } else {
            EXPECT_EQ(run.rc, 1);
            EXPECT_EQ(run.err.rfind(temp.Host("users.txt") + ":" + std::to_string(c.line) + ": ", 0), 0u) << run.err;
            EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
            EXPECT_FALSE(std::filesystem::exists(temp.Host("out"))) << "not even a folder";
        }
        std::filesystem::remove_all(temp.Host("out"));
    }
}

// Every file of the data folder with a digest of its bytes: what a failed run must leave as
// it was. Lock files, which every open makes, hold nothing.
std::map<std::string, size_t> FolderBytes(const orv_test::TempFolder& folder) {
    std::map<std::string, size_t> files;
    for (const std::string& name : orv_test::FilesBelow(folder.Host()))
        if (!name.ends_with(".lck")) files[name] = std::hash<std::string>{}(folder.Read(name));
    return files;
}

// A list with nothing in it, as an editor may save one, is refused on line 1, and the pair
// built before stays byte for byte.
TEST_F(UsersBuilderTest, AnEmptyListKeepsThePairAlreadyThere) {
    const orv_test::TempFolder lists;
    const auto run = [&](const std::string& list) {
        lists.Write("users.txt", list);
        return orv_test::RunMaker(ORV_USERS_PATH, {lists.Host("users.txt"), temp.Host("GROUP"), temp.Host("USERS")},
                                  lists.Host("stderr.txt"));
    };
    ASSERT_EQ(run("G 1 \"TEAM A\"\nU 1 1 ANNE\n").rc, 0);
    const std::map<std::string, size_t> before = FolderBytes(temp);
    for (const std::string list : {"", "\xEF\xBB\xBF", "\xEF\xBB\xBF\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(list));
        const orv_test::MakerRun refused = run(list);
        EXPECT_EQ(refused.rc, 1);
        EXPECT_EQ(refused.err, lists.Host("users.txt") +
                                   ":1: the list defines no group and no user, so there is nothing to build: the files "
                                   "already there stay as they are\n");
        EXPECT_EQ(FolderBytes(temp), before);
    }
    EXPECT_EQ(User(1, 1).NameText(), "ANNE");
}

const std::string BeforeList = "G 1 \"TEAM A\"\nU 1 1 \"ANNE\"\n";
const std::string AfterList = "G 1 \"TEAM B\"\nU 1 1 \"LUC\"\nU 1 2 \"MARC\" SECRET\n";

// Each read, write and sync of a build fails in turn. The record engine gets over some of
// these itself; a build that fails leaves the old pair byte for byte, with no file beside it,
// and one that succeeds leaves the new pair.
TEST_F(UsersBuilderTest, AFailureAtEachStepLeavesTheOldPairOrTheNewOne) {
    ASSERT_TRUE(Build(BeforeList).ok);
    const std::map<std::string, size_t> before = FolderBytes(temp);
    int failed = 0;
    for (int n = 1; n < 1000; ++n) {
        SCOPED_TRACE(n);
        int seen = 0;
        rt::SetIoFaultHook([&seen, n](rt::IoOp, int) { return ++seen == n ? EIO : 0; });
        const users::BuildResult built = Build(AfterList);
        rt::SetIoFaultHook(nullptr);
        if (!built.ok) {
            ++failed;
            EXPECT_FALSE(built.error.empty());
            EXPECT_EQ(FolderBytes(temp), before);
            continue;
        }
        EXPECT_EQ(User(1, 2).NameText(), "MARC");
        if (seen < n) break;
        ASSERT_TRUE(Build(BeforeList).ok);
        ASSERT_EQ(FolderBytes(temp), before);
    }
    EXPECT_GT(failed, 10);
}

// A list built again replaces the files. A run killed at any file operation leaves the old
// pair or the new one, each file whole; once the names are cleared, the next run builds both.
TEST_F(UsersBuilderTest, AKilledBuildLeavesTheOldPairOrTheNewOne) {
    const auto records = [&](const std::string& base, int recordLength) {
        ioIsam file;
        if (file.Open(temp.Win(base), ISM_INPUT, recordLength) < 0) return -1;
        int count = 0;
        std::vector<uint8_t> record(static_cast<size_t>(recordLength));
        for (int mode = ISR_FIRST; isread(file.Handle, record.data(), mode) == 0; mode = ISR_NEXT) ++count;
        file.Close();
        return count;
    };
    const auto groupName = [&] {
        ioIsam groups;
        GroupRecord group{};
        group.GroupId = 1;
        const bool read = groups.Open(temp.Win("GROUP"), ISM_INPUT, static_cast<int>(GroupRecordSize)) >= 0 &&
                          ReadGroupRecord(groups, group);
        groups.Close();
        return read ? std::string(group.NameText()) : std::string("none");
    };
    const auto check = [&](int n, bool completed) {
        SCOPED_TRACE(n);
        EXPECT_EQ(records("GROUP", static_cast<int>(GroupRecordSize)), 1);
        const int userCount = records("USERS", static_cast<int>(UserRecordSize));
        // TEAM A has one user, TEAM B two: never the group of one list with the users of the other.
        const std::string pair = groupName() + " " + std::to_string(userCount);
        EXPECT_TRUE(pair == "TEAM A 1" || pair == "TEAM B 2") << pair;
        if (completed) {
            EXPECT_EQ(pair, "TEAM B 2");
            EXPECT_EQ(User(1, 1).NameText(), "LUC");
            for (const std::string& name : orv_test::FilesBelow(temp.Host())) {
                EXPECT_EQ(name.find(".part"), std::string::npos) << name;
                EXPECT_EQ(name.find(".old"), std::string::npos) << name;
            }
            return;
        }
        ASSERT_TRUE(Build(BeforeList).ok);
    };
    ASSERT_TRUE(Build(BeforeList).ok);
    const int runs = orv_test::KillAtEachOperation([&] { Build(AfterList); }, check, 1000);
    EXPECT_GT(runs, 10);
}

}  // namespace
