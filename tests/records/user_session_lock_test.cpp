/*
 * Checks that a user can be claimed by one UserSessionLock at a time, with group and user together
 * naming the trainee. The fixture builds a small user file and opens it, and the locks make their
 * claims against its path, each ending as Taken, InUse or Unavailable. Marks are separate from
 * record access: the file can still be read and rewritten while one is held.
 */
#include "records/user_session_lock.h"

#include <gtest/gtest.h>

#include "isam/isam.h"
#include "records/io_isam.h"
#include "records/record_access.h"
#include "support/temp_folder.h"
#include "tools/users/users_builder.h"

namespace {

// Each lock object opens the lock file on its own, as another workstation would.
class UserSessionLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        const users::BuildResult built =
            users::BuildUserFiles("G 1 Alpha\nU 1 1 Ann\nU 1 2 Bob\n", folder.Win("GROUP"), folder.Win("USERS"));
        ASSERT_TRUE(built.ok) << built.error;
        users.SetKey(SK_GROUP_ID);
        ASSERT_GE(users.Open(folder.Win("USERS"), ISM_INOUT), 0);
    }

    orv_test::TempFolder folder;
    ioIsam users;
};

TEST_F(UserSessionLockTest, OneSessionPerUserAtATime) {
    UserSessionLock first, second;
    struct Step {
        const char* what;
        UserSessionLock& lock;
        int32_t group;
        int32_t user;
        SessionClaim expected;
    };
    // The order matters, as the marks of earlier steps stay in force. Claiming again with the lock
    // that already holds the mark gives Taken, not InUse.
    const Step steps[] = {
        {"Ann starts on the first workstation", first, 1, 1, SessionClaim::Taken},
        {"Ann again on the second", second, 1, 1, SessionClaim::InUse},
        {"user 1 of another group on the second", second, 2, 1, SessionClaim::Taken},
        {"Bob on the second", second, 1, 2, SessionClaim::Taken},
        {"Ann again where she works", first, 1, 1, SessionClaim::Taken},
        {"Bob on the first", first, 1, 2, SessionClaim::InUse},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.lock.Claim(users.FullPath, step.group, step.user), step.expected);
    }
    first.Release();
    EXPECT_EQ(second.Claim(users.FullPath, 1, 1), SessionClaim::Taken) << "Bob's mark goes with it";
    // A lock holds one mark. When second takes Ann it gives up Bob, whom it claimed in the fourth
    // step, so first can now have him.
    EXPECT_EQ(first.Claim(users.FullPath, 1, 2), SessionClaim::Taken);
}

// Group and user each have their own place in the mark: user 2 of group 1 and user 1 of
// group 2 are two trainees, whichever of them starts first.
TEST_F(UserSessionLockTest, GroupAndUserAreNotAddedIntoOneMark) {
    struct Pair {
        int32_t group, user;
    };
    // The sums 1 + 2 and 2 + 1 are equal, so a mark placed at group plus user would make the
    // second claim collide.
    const Pair ways[2][2] = {{{1, 2}, {2, 1}}, {{2, 1}, {1, 2}}};
    for (const auto& way : ways) {
        SCOPED_TRACE(std::to_string(way[0].group) + "/" + std::to_string(way[0].user) + " first");
        UserSessionLock first, second;
        ASSERT_EQ(first.Claim(users.FullPath, way[0].group, way[0].user), SessionClaim::Taken);
        EXPECT_EQ(second.Claim(users.FullPath, way[1].group, way[1].user), SessionClaim::Taken);
    }
}

TEST_F(UserSessionLockTest, TheMarkNeverHindersTheRecordFile) {
    UserSessionLock elsewhere;
    ASSERT_EQ(elsewhere.Claim(users.FullPath, 1, 1), SessionClaim::Taken);
    ioIsam other;
    other.SetKey(SK_GROUP_ID);
    ASSERT_GE(other.Open(folder.Win("USERS"), ISM_INOUT), 0);
    for (ioIsam* file : {&users, &other}) {
        // Only the key numbers are set here; the read finds the record by them and supplies the
        // score that is then raised.
        UserRecord ann = BlankUserRecord();
        ann.GroupId = 1;
        ann.UserId = 1;
        ASSERT_TRUE(ReadUserRecord(*file, ann));
        ann.Score += 5;
        EXPECT_TRUE(RewriteUserRecord(*file, ann)) << is_error;
    }
}

TEST_F(UserSessionLockTest, WithoutALockFileNothingIsKeptApart) {
    UserSessionLock lock;
    EXPECT_EQ(lock.Claim(folder.Win("MISSING/USERS"), 1, 1), SessionClaim::Unavailable);
    // Asking again gives the same answer, so a failed claim does not count as a mark held by this
    // lock.
    EXPECT_EQ(lock.Claim(folder.Win("MISSING/USERS"), 1, 1), SessionClaim::Unavailable);
}

}  // namespace
