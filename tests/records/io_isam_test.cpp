/*
 * Tests ioIsam and the GroupFile and UserFile objects against real indexed files on disk. The
 * fixture turns the text in List into a group file and a user file, and the tests open them
 * through Windows-style paths, position with a key and read the record bytes back. They cover path
 * splitting, refused opens, calls on a closed file, a rewrite seen after reopening, an open
 * without write permission and lists that the builder rejects. is_error is global to the engine,
 * so the tests that expect it to stay 0 clear it first.
 */
#include <gtest/gtest.h>
#include <grp.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/crypt.h"
#include "foundation/numeric_key.h"
#include "foundation/temp_files_fixture.h"
#include "platform/runtime/locks.h"
#include "records/io_isam.h"
#include "records/record_files.h"
#include "tools/users/users_builder.h"

namespace {

// G lines give a group number and name; U lines give group, user number, name and an optional
// password. The blank line, the quoted name and the single CRLF ending are part of the test: the
// list must still yield 2 groups and 3 users.
const char* const List = "G 1 Morning\n"
                         "G 2 Evening\n"
                         "\n"
                         "U 1 1 Anna\n"
                         "U 1 2 \"Bert\" secret\r\n"
                         "U 2 1 Carla\n";

class LocalFileTest : public TempFilesTest {
protected:
    void SetUp() override {
        TempFilesTest::SetUp();
        rt::SetLockWaitLimitMs(200);
    }
    void TearDown() override {
        // The shared file objects go first, then whatever the engine still holds open, and only
        // then does the base fixture clean up.
        FreeRecordFiles();
        iscloseall();
        TempFilesTest::TearDown();
    }
    // The host folder without its leading slash, in Windows form after a drive.
    std::string WinDir(const std::string& relative) const {
        // Win puts a two-character drive in front, so "C:\tmp\data" becomes "\tmp\data", the form
        // that ioIsam keeps in Dir.
        std::string path = Win(relative);
        return path.substr(2);
    }
    void BuildFiles(const std::string& folder) {
        std::filesystem::create_directories(Host(folder));
        users::BuildResult built = users::BuildUserFiles(List, Win(folder + "/GROUP"), Win(folder + "/USERS"));
        // A failed ASSERT returns from this helper only; the calling test body runs on.
        ASSERT_TRUE(built.ok) << built.error;
        ASSERT_EQ(built.groups, 2);
        ASSERT_EQ(built.users, 3);
    }
};

// Reads up to the first zero byte, so the field at this offset must be zero-terminated.
std::string TextAt(const uint8_t* record, size_t at) { return reinterpret_cast<const char*>(record + at); }

int32_t IntAt(const uint8_t* record, size_t at) {
    int32_t value;
    // Copied rather than cast, because the offset in the byte buffer need not be aligned for an
    // int32_t.
    std::memcpy(&value, record + at, sizeof value);
    return value;
}

TEST_F(LocalFileTest, OpenSplitsThePathAndGivesTheEngineTheBase) {
    BuildFiles("data");
    BuildFiles("v1.2");
    struct Case {
        std::string path;
        std::string dir;
    };
    // A known or unknown extension is dropped from the name, but the dot in the folder "v1.2" must
    // not be taken for the start of one.
    const Case cases[] = {
        {Win("data/GROUP"), WinDir("data")},     {Win("data/GROUP.idx"), WinDir("data")},
        {Win("data/GROUP.dat"), WinDir("data")}, {Win("v1.2/GROUP"), WinDir("v1.2")},
        {Win("v1.2/GROUP.x"), WinDir("v1.2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ioIsam file;
        ASSERT_GE(file.Open(c.path, ISM_INOUT), 0);
        EXPECT_EQ(file.Drive, "C:");
        EXPECT_EQ(file.Dir, c.dir);
        EXPECT_EQ(file.Name, "GROUP");
        EXPECT_EQ(file.FullPath, "C:" + c.dir + "\\GROUP");
        EXPECT_EQ(file.Missing, 0);
        EXPECT_EQ(file.OpenMode, ISM_INOUT);
    }
}

// The refusals come in a fixed order, each checked against the state that the earlier ones left.
// An empty path, a missing file and an unopenable one keep the first handle and folder. A wrong
// record length is noticed later: the old handle is gone by then and FullPath already names the
// requested file.
TEST_F(LocalFileTest, FailedOpenKeepsTheEarlierPathParts) {
    BuildFiles("data");
    // A folder under the data file's name makes the path exist while the open still fails, which
    // separates this case from a missing file: Missing goes back to 0.
    std::filesystem::create_directories(Host("data/ODD.dat"));
    ioIsam file;
    ASSERT_GE(file.Open(Win("data/GROUP"), ISM_INOUT), 0);
    const int handle = file.Handle;
    is_error = 0;

    EXPECT_EQ(file.Open("", ISM_INOUT), -1);
    EXPECT_EQ(file.Open(Win("other/GROUP"), ISM_INOUT), -1);
    EXPECT_EQ(file.Missing, 1);
    EXPECT_EQ(is_error, 0) << "a missing file never reaches the engine";
    EXPECT_EQ(file.Open(Win("data/ODD"), ISM_INOUT), -1);
    EXPECT_EQ(file.Missing, 0);
    EXPECT_EQ(file.Handle, handle);
    EXPECT_EQ(file.Dir, WinDir("data"));

    EXPECT_EQ(file.Open(Win("data/GROUP"), ISM_INOUT, UserRecordLength), -1);
    EXPECT_EQ(is_error, ISE_BADARG);
    EXPECT_EQ(file.Handle, -1);
    EXPECT_EQ(file.FullPath, Win("data/GROUP"));
    EXPECT_GE(file.Open(Win("data/GROUP"), ISM_INOUT, GroupRecordLength), 0);
}

// The hook runs on every one of these calls and is told whether the file was open beforehand.
// Read, Rewrite, Flush, Close, Erase and Open each report false, and Start reports true, which
// gives the seven entries expected at the end.
TEST_F(LocalFileTest, ClosedFileOrKeylessStartNeverCallsTheEngine) {
    BuildFiles("data");
    std::vector<bool> hookSaw;
    ioIsam file;
    file.AccessHook = [&](bool open, isamCall&) { hookSaw.push_back(open); };
    uint8_t record[148] = {};
    is_error = 0;
    EXPECT_EQ(file.Read(record, ISR_FIRST), -1);
    EXPECT_EQ(file.Rewrite(record), -1);
    EXPECT_EQ(file.Flush(), -1);
    EXPECT_EQ(file.Close(), -1);
    EXPECT_EQ(file.Erase(), -1);
    ASSERT_GE(file.Open(Win("data/USERS"), ISM_INOUT), 0);
    // A leftover value, so that the check below proves Start resets ErrorNumber even when it
    // refuses.
    file.ErrorNumber = 9;
    EXPECT_EQ(file.Start(0, record, ISR_EQUAL), -1) << "the key has no parts";
    EXPECT_EQ(file.ErrorNumber, 0);
    EXPECT_EQ(is_error, 0);
    EXPECT_EQ(hookSaw, (std::vector<bool>{false, false, false, false, false, false, true}));
}

TEST_F(LocalFileTest, UsersBuiltByTheToolReadRewriteAndReopen) {
    BuildFiles("data");
    MakeRecordFiles();
    ASSERT_GE(GroupFile->Open(Win("data/GROUP"), ISM_INOUT, GroupRecordLength), 0);
    GroupFile->SetKey(SK_ID);
    // The record doubles as the search key: only its number matters to SK_ID, and Read then
    // overwrites the buffer with the stored record.
    users::GroupBytes group = users::MakeGroupRecord(2, "");
    ASSERT_EQ(GroupFile->Start(0, group.data(), ISR_EQUAL), 0);
    ASSERT_EQ(GroupFile->Read(group.data(), ISR_EQUAL), 0);
    EXPECT_EQ(TextAt(group.data(), users::GroupNameAt), "Evening");

    ASSERT_GE(UserFile->Open(Win("data/USERS"), ISM_INOUT, UserRecordLength), 0);
    UserFile->SetKey(SK_GROUP_ID);
    // Group 1, user 2. Start looks up both numbers and Read fetches the record, which also makes
    // it the one that Rewrite replaces below.
    users::UserBytes user = users::MakeUserRecord(1, 2, "", "");
    ASSERT_EQ(UserFile->Start(0, user.data(), ISR_EQUAL), 0);
    ASSERT_EQ(UserFile->Read(user.data(), ISR_EQUAL), 0);
    EXPECT_EQ(TextAt(user.data(), users::UserNameAt), "Bert");
    TCrypt crypt(NumericKey);
    // Stored in capitals, as the password prompt types it.
    EXPECT_STREQ(crypt.Scramble(TextAt(user.data(), users::UserPasswordAt).c_str()), "SECRET");
    EXPECT_NE(TextAt(user.data(), users::UserPasswordAt), "SECRET");

    users::UserBytes changed = user;
    const int32_t step = 5;
    std::memcpy(changed.data() + 36, &step, sizeof step);
    ASSERT_EQ(UserFile->Rewrite(changed.data()), 0);
    // Dropping the objects and making them again forces the next read to come from the files, not
    // from anything the first objects held.
    FreeRecordFiles();

    MakeRecordFiles();
    ASSERT_GE(UserFile->Open(Win("data/USERS"), ISM_INPUT, UserRecordLength), 0);
    UserFile->SetKey(SK_GROUP_ID);
    users::UserBytes again = users::MakeUserRecord(1, 2, "", "");
    ASSERT_EQ(UserFile->Start(0, again.data(), ISR_EQUAL), 0);
    ASSERT_EQ(UserFile->Read(again.data(), ISR_EQUAL), 0);
    EXPECT_EQ(again, changed);
    EXPECT_EQ(IntAt(again.data(), 36), 5);

    // Group 2 has only user 1, so the key finds nothing and Start leaves the engine error that
    // ErrorText puts after the formatted prefix.
    users::UserBytes absent = users::MakeUserRecord(2, 9, "", "");
    EXPECT_EQ(UserFile->Start(0, absent.data(), ISR_EQUAL), -1);
    EXPECT_STREQ(UserFile->ErrorText("%s", "USERS"), "USERS : record not found");
}

// Opens the user file where neither the files nor the folder may be written; true when the
// open fell back to reading without locks and the record reads.
bool OpensReadOnly(const std::string& path) {
    ioIsam file;
    // ISM_NOLOCK in OpenMode is what tells the fallback from an ordinary open, so success alone is
    // not enough.
    if (file.Open(path, ISM_INOUT) < 0 || file.OpenMode != (ISM_INOUT | ISM_NOLOCK)) return false;
    file.SetKey(SK_GROUP_ID);
    users::UserBytes user = users::MakeUserRecord(2, 1, "", "");
    return file.Start(0, user.data(), ISR_EQUAL) == 0 && file.Read(user.data(), ISR_EQUAL) == 0 &&
           TextAt(user.data(), users::UserNameAt) == "Carla";
}

TEST_F(LocalFileTest, AccessDeniedFallsBackToAnOpenWithoutLocks) {
    BuildFiles("data");
    iscloseall();
    namespace fs = std::filesystem;
    // The lock file has to go while the folder is still writable; afterwards the open cannot
    // create a new one.
    fs::remove(Host("data/USERS.lck"));
    // Others need read and search rights on the outer folder too, or the child process running as
    // nobody could not reach the files below it.
    fs::permissions(host, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    for (const char* name : {"data/USERS.idx", "data/USERS.dat"})
        fs::permissions(Host(name), fs::perms::owner_read | fs::perms::others_read);
    fs::permissions(Host("data"),
                    fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::string path = Win("data/USERS");
    if (geteuid() != 0) {
        EXPECT_TRUE(OpensReadOnly(path));
        return;
    }
    // Permissions do not bind the superuser: run the open as nobody, in a child process.
    constexpr unsigned nobody = 65534;
    // The child gives up its rights for good without touching the test process. Groups and group
    // id must change before setuid, since after it the process may no longer change them. Exit
    // code 0 needs every step and the read to succeed.
    EXPECT_EXIT(
        std::exit(setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0 && OpensReadOnly(path) ? 0
                                                                                                                  : 1),
        testing::ExitedWithCode(0), "");
}

TEST_F(LocalFileTest, BadListsBuildNothing) {
    const struct {
        const char* list;
        int line;
        const char* error;
    } cases[] = {
        {"G 1 One\nX 1 2\n", 2, "expected G id name"},
        {"G 0 Zero\n", 1, "group number outside 1..255"},
        {"G 1 One\nU 1 256 Big\n", 2, "user number outside 1..255"},
        {"U 1 1 ABCDEFGHIJKLMNOPQRSTUVWXY\n", 1, "user name longer than 23 characters"},
        {"U 1 1 \"Ann\" 0123456789012345678901\n", 1, "password longer than 21 characters"},
        {"G 1 One\nU 1 1 Ann\nU 1 1 Ann\n", 3, "already defined on line 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        users::BuildResult built = users::BuildUserFiles(c.list, Win("bad/GROUP"), Win("bad/USERS"));
        EXPECT_FALSE(built.ok);
        EXPECT_EQ(built.line, c.line);
        EXPECT_NE(built.error.find(c.error), std::string::npos) << built.error;
        EXPECT_FALSE(Exists("bad/GROUP.idx"));
        EXPECT_FALSE(Exists("bad/USERS.dat"));
    }
}

}  // namespace
