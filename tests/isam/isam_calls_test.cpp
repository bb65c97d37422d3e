// The smaller calls and modes: record filters, masks, null keys, locked updates, files
// without locks, keys-only files and the passing on of system errors.
#include "isam_test_support.h"
#include "tools/isamcheck/isam_check.h"

#include "platform/runtime/files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

using isamtest::IsamTest;
using isamtest::Key;
using isamtest::ReadBytes;

namespace {

// Lays out a 16-byte record with a as a long at offset 0, b at offset 4 and zeros in the last
// eight bytes. The key specs below rely on these offsets: {0, 4, KT_LONG} selects a and {4, 4,
// KT_LONG} selects b.
std::vector<uint8_t> Pair(int32_t a, int32_t b) {
    std::vector<uint8_t> record(16, 0);
    is_put_long(a, record.data());
    is_put_long(b, record.data() + 4);
    return record;
}

class IsamCalls : public IsamTest {
protected:
    // The hook is cleared before the base class cleans up, so a test that ends early at a failed
    // assertion does not leave injected faults behind for the cleanup or the next test.
    void TearDown() override {
        rt::SetIoFaultHook(nullptr);
        IsamTest::TearDown();
    }
    // Writes keys in steps of ten, so a count of 3 gives (10, 1), (20, 2) and (30, 3), and the
    // gaps leave room for searches such as 25. The caller checks the returned handle, which stays
    // open.
    int MakeFile(const std::string& name, int count, int mode = ISM_INOUT) {
        iskeyspec key = Key(0, {{0, 4, KT_LONG}});
        int h = isbuild(Path(name).c_str(), 16, &key, mode);
        for (int32_t i = 1; i <= count; ++i) EXPECT_EQ(iswrite(h, Pair(i * 10, i).data()), 0);
        return h;
    }
};

// The filters are lambdas without captures, so what one of them saw in is_error is passed out
// through this variable.
int32_t filterError = 0;

TEST_F(IsamCalls, FilteredReads) {
    int h = MakeFile("F", 5);
    ASSERT_GE(h, 0);
    // Returning 1 keeps a record and 0 hides it: of the keys 10 to 50 only 20 and 40 remain
    // visible.
    ASSERT_EQ(issetfilter(h, [](int, void* record, int) { return is_get_long(record) % 20 == 0 ? 1 : 0; }), 0);
    auto record = Pair(0, 0);
    ASSERT_EQ(isread(h, record.data(), ISR_FIRST), 0);
    EXPECT_EQ(is_get_long(record.data()), 20);
    ASSERT_EQ(isread(h, record.data(), ISR_NEXT), 0);
    EXPECT_EQ(is_get_long(record.data()), 40);
    EXPECT_EQ(isread(h, record.data(), ISR_NEXT), -1);
    EXPECT_EQ(is_error, ISE_ENDFILE);
    // Record 30 exists but is hidden, so an exact read reports it as not found instead of moving
    // on to 40.
    record = Pair(30, 0);
    EXPECT_EQ(isread(h, record.data(), ISR_EQUAL), -1);
    EXPECT_EQ(is_error, ISE_NOTFOUND);
    // The first key at or above 25 is 30, which the filter hides (30 % 20 is 10), so the search
    // goes on to 40.
    record = Pair(25, 0);
    ASSERT_EQ(isread(h, record.data(), ISR_GTEQ), 0);
    EXPECT_EQ(is_get_long(record.data()), 40);

    // A stale error from before the read is not taken for the filter's own.
    ASSERT_EQ(issetfilter(h,
                          [](int, void*, int) {
                              filterError = is_error;
                              return 1;
                          }),
              0);
    is_error = ISE_LOCKED;
    ASSERT_EQ(isread(h, record.data(), ISR_FIRST), 0);
    EXPECT_EQ(filterError, 0);
    // An error set inside the filter ends the read with that error. Taken as a plain rejection, it
    // would let the read run through all five records and end with ISE_ENDFILE.
    ASSERT_EQ(issetfilter(h,
                          [](int, void*, int) {
                              is_error = ISE_NOTOPEN;
                              return 0;
                          }),
              0);
    EXPECT_EQ(isread(h, record.data(), ISR_FIRST), -1);
    EXPECT_EQ(is_error, ISE_NOTOPEN);
}

TEST_F(IsamCalls, MasksLeaveRecordsOutOfIndexes) {
    std::string path = Path("MASK");
    int mode = ISM_INOUT | ISM_RECMASK;
    iskeyspec first = Key(0, {{0, 4, KT_LONG}}), second = Key(KF_DUPS, {{4, 4, KT_LONG}});
    int h = isbuild(path.c_str(), 16, &first, mode);
    ASSERT_GE(h, 0);
    ASSERT_EQ(isaddindex(h, &second), 0);
    isclose(h);
    // Opened without ISM_RECMASK on purpose: the mode reported next must come from the file, not
    // from this call.
    h = isopen(path.c_str(), ISM_INOUT);
    ASSERT_GE(h, 0);
    EXPECT_EQ(isgetmode(h, nullptr) & ISM_RECMASK, ISM_RECMASK);
    ASSERT_EQ(iswrite(h, Pair(1, 100).data()), 0);
    // Each bit stands for one index, counted from the first: 0x2 keeps the next record out of the
    // second index only, and it still gets its primary key.
    ASSERT_EQ(issetmask(h, 0x2), 0);
    ASSERT_EQ(iswrite(h, Pair(2, 200).data()), 0);
    auto record = Pair(0, 0);
    ASSERT_EQ(isstart(h, &second, 0, record.data(), ISR_FIRST), 0);
    ASSERT_EQ(isread(h, record.data(), ISR_NEXT), 0);
    EXPECT_EQ(is_get_long(record.data()), 1);
    EXPECT_EQ(isread(h, record.data(), ISR_NEXT), -1);
    EXPECT_TRUE(IsamCheckFile(path).sound);

    // Reading by record number does not need an entry in the selected index, so it reaches the
    // record that the walk above could not see.
    ASSERT_EQ(isreadrec(h, record.data(), 2), 0);
    EXPECT_EQ(isgetmask(h), 0x2u);
    // With the mask cleared, the rewrite gives the record the entry it lacked. The search that
    // follows has 0 for the primary key and 200 at offset 4, so it can only succeed through the
    // second index.
    ASSERT_EQ(issetmask(h, 0), 0);
    ASSERT_EQ(isrewrite(h, Pair(2, 200).data()), 0);
    record = Pair(0, 200);
    ASSERT_EQ(isread(h, record.data(), ISR_EQUAL), 0);
    EXPECT_EQ(is_get_long(record.data()), 2);
    EXPECT_TRUE(IsamCheckFile(path).sound);
}

TEST_F(IsamCalls, NullKeysStayOutOfTheirIndex) {
    std::string path = Path("NULL");
    // The byte above the type holds the null character, here a space: a key of four spaces gets no
    // entry in this index.
    iskeyspec nullable = Key(KF_NULLKEY | KF_DUPS, {{4, 4, KT_CHAR | (' ' << 8)}});
    iskeyspec primary = Key(0, {{0, 4, KT_LONG}});
    int h = isbuild(path.c_str(), 16, &primary, ISM_INOUT);
    ASSERT_GE(h, 0);
    ASSERT_EQ(isaddindex(h, &nullable), 0);
    auto blank = Pair(1, 0);
    // Pair leaves zero bytes here, which are not the null character, so the field has to be filled
    // with spaces.
    std::memset(blank.data() + 4, ' ', 4);
    ASSERT_EQ(iswrite(h, blank.data()), 0);
    auto record = blank;
    EXPECT_EQ(isstart(h, &nullable, 0, record.data(), ISR_FIRST), 0);
    EXPECT_EQ(isread(h, record.data(), ISR_NEXT), -1);
    EXPECT_EQ(is_error, ISE_ENDFILE);
    auto named = blank;
    std::memcpy(named.data() + 4, "ABCD", 4);
    // Rewriting from a null key to a real one must add an entry, and rewriting back must remove
    // it, though the record itself stays throughout.
    ASSERT_EQ(isrewrite(h, named.data()), 0);
    ASSERT_EQ(isread(h, record.data(), ISR_FIRST), 0);
    EXPECT_EQ(0, std::memcmp(record.data() + 4, "ABCD", 4));
    ASSERT_EQ(isrewrite(h, blank.data()), 0);
    EXPECT_EQ(isread(h, record.data(), ISR_FIRST), -1);
    EXPECT_TRUE(IsamCheckFile(path).sound);
    // Deleting must also succeed for a record that has no entry in one of the indexes.
    ASSERT_EQ(isdelete(h, blank.data()), 0);
}

TEST_F(IsamCalls, LockedUpdateAndWriteLock) {
    int h = MakeFile("F", 3);
    ASSERT_GE(h, 0);
    int other = isopen(Path("F").c_str(), ISM_INOUT);
    ASSERT_GE(other, 0);
    // In this mode a rewrite is refused until the handle has read the record with ISR_KEEPLOCK,
    // even though the key 10 exists.
    ASSERT_EQ(islockedupdate(h, 1), 0);
    EXPECT_EQ(isrewrite(h, Pair(10, 7).data()), -1);
    EXPECT_EQ(is_error, ISE_NOCURRENT);
    auto record = Pair(10, 0);
    ASSERT_EQ(isread(h, record.data(), ISR_EQUAL | ISR_KEEPLOCK), 0);
    EXPECT_EQ(isrewrite(h, Pair(10, 7).data()), 0);
    ASSERT_EQ(islockedupdate(h, 0), 0);

    // iswritelock keeps the new record locked, which stops even another handle of the same
    // process, while the plain iswrite of 50 leaves it free for the other handle to rewrite.
    ASSERT_EQ(iswritelock(h, Pair(40, 4).data()), 0);
    EXPECT_EQ(isrewrite(other, Pair(40, 5).data()), -1);
    EXPECT_EQ(is_error, ISE_LOCKED);
    ASSERT_EQ(iswrite(h, Pair(50, 5).data()), 0);
    EXPECT_EQ(isrewrite(other, Pair(50, 6).data()), 0);
}

TEST_F(IsamCalls, NoLockOpenMakesNoLockFile) {
    int h = MakeFile("F", 2);
    ASSERT_GE(h, 0);
    isclose(h);
    // Building the file made a lock file. With it removed, one found later could only come from
    // the open without locks.
    std::filesystem::remove(Path("F.lck"));
    h = isopen(Path("F").c_str(), ISM_INPUT | ISM_NOLOCK);
    ASSERT_GE(h, 0);
    auto record = Pair(20, 0);
    EXPECT_EQ(isread(h, record.data(), ISR_EQUAL | ISR_KEEPLOCK | ISR_WAIT), 0);
    EXPECT_FALSE(std::filesystem::exists(Path("F.lck")));
    // The handle without locks is still open here, and an open that wants locks is refused beside
    // it.
    EXPECT_EQ(isopen(Path("F").c_str(), ISM_INOUT), -1);
    EXPECT_EQ(is_error, ISE_FILELOCKED);
}

TEST_F(IsamCalls, OpenerCounterWrapsToFour) {
    int h = MakeFile("F", 1);
    isclose(h);
    // Adding one would turn 0xFFFFFFFF into 0 and 0 into 1, but an open must store 4 for each of
    // these values, big-endian as the bytes 0, 0, 0, 4.
    for (uint32_t stored : {0x1FFFFFFFu, 0xFFFFFFFFu, 0u}) {
        std::vector<uint8_t> counter(4);
        isamtest::PutBe32(counter, 0, stored);
        isamtest::WriteBytes(Path("F.lck"), counter);
        h = isopen(Path("F").c_str(), ISM_INOUT);
        ASSERT_GE(h, 0);
        EXPECT_EQ(ReadBytes(Path("F.lck")), (std::vector<uint8_t>{0, 0, 0, 4})) << stored;
        isclose(h);
    }
}

TEST_F(IsamCalls, KeysOnlyFile) {
    std::string path = Path("K");
    iskeyspec key = Key(0, {{0, 6, KT_CHAR}});
    // A record length of 0 makes a file of keys alone, so the buffers passed to it hold just the
    // six key bytes.
    int h = isbuild(path.c_str(), 0, &key, ISM_INOUT);
    ASSERT_GE(h, 0);
    const char* words[] = {"DELTA ", "ALPHA ", "CHARLY"};
    for (int i = 0; i < 3; ++i) {
        // With no data file to assign a number, the caller supplies it in is_record_number, and 0
        // is refused below. ALPHA is written second, so reading it gives back 101.
        is_record_number = 100 + i;
        ASSERT_EQ(iswrite(h, words[i]), 0);
    }
    is_record_number = 0;
    EXPECT_EQ(iswrite(h, "ZULU  "), -1);
    EXPECT_EQ(is_error, ISE_BADARG);
    char record[7] = {};
    ASSERT_EQ(isread(h, record, ISR_FIRST), 0);
    EXPECT_STREQ(record, "ALPHA ");
    EXPECT_EQ(is_record_number, 101);
    // Replaces the key of the current entry, ALPHA, which the read just before selected; BRAVO
    // then sorts first in its place.
    ASSERT_EQ(isrewcurr(h, "BRAVO "), 0);
    ASSERT_EQ(isread(h, record, ISR_FIRST), 0);
    EXPECT_STREQ(record, "BRAVO ");
    ASSERT_EQ(isdelete(h, "DELTA "), 0);
    ASSERT_EQ(isread(h, record, ISR_LAST), 0);
    EXPECT_STREQ(record, "CHARLY");
    EXPECT_EQ(iswritelock(h, "ECHO  "), -1);
    EXPECT_EQ(is_error, ISE_BADARG);
    EXPECT_EQ(isread(h, record, ISR_FIRST | ISR_KEEPLOCK), -1);
    EXPECT_EQ(is_error, ISE_BADARG);
    EXPECT_TRUE(IsamCheckFile(path).sound);
}

TEST_F(IsamCalls, SystemErrorsPassThroughOrBecomeEio) {
    int h = MakeFile("F", 1);
    ASSERT_GE(h, 0);
    // A system error equal to one of the library's own codes, such as ISE_LOCKED, has to become
    // EIO, or a caller would take a failed write for a lock conflict.
    for (auto [injected, expected] : {std::pair{ENOSPC, ENOSPC}, std::pair{95, EIO}, std::pair{ISE_LOCKED, EIO}}) {
        // The init-capture is needed because C++17 does not let a lambda capture a structured
        // binding directly.
        rt::SetIoFaultHook([injected = injected](rt::IoOp op, int) { return op == rt::IoOp::Write ? injected : 0; });
        EXPECT_EQ(iswrite(h, Pair(99, 9).data()), -1);
        EXPECT_EQ(is_error, expected);
        EXPECT_EQ(is_error_detail, 80 + 1);  // write, the journal beside the index file
    }
    rt::SetIoFaultHook(nullptr);
    // The key allows no duplicates, so this write succeeds only if none of the three failed
    // attempts left an entry for 99.
    EXPECT_EQ(iswrite(h, Pair(99, 9).data()), 0);
}

TEST_F(IsamCalls, ResultsOfTheMovingWritesAndTheRecordLength) {
    std::string path = Path("MOVE");
    int h = MakeFile("MOVE", 3);
    ASSERT_GE(h, 0);
    EXPECT_EQ(isrecordlength(h), 16);
    EXPECT_EQ(isrecordlength(h + 7), -1);
    EXPECT_EQ(is_error, ISE_NOTOPEN);

    // The new record is left out of the selected index: the move to it fails, the write stays.
    isclose(h);
    iskeyspec key = Key(0, {{0, 4, KT_LONG}});
    h = isbuild(Path("MASKED").c_str(), 16, &key, ISM_INOUT | ISM_RECMASK);
    ASSERT_EQ(iswrite(h, Pair(1, 1).data()), 0);
    // Bit 0 is the primary index, the one selected on this handle, so iswrcurr has no entry to
    // move to once it has written the record.
    ASSERT_EQ(issetmask(h, 0x1), 0);
    EXPECT_EQ(iswrcurr(h, Pair(2, 2).data()), -1);
    EXPECT_EQ(is_error, ISE_NOTFOUND);
    auto record = Pair(0, 0);
    EXPECT_EQ(isreadrec(h, record.data(), 2), 0);
    EXPECT_EQ(record, Pair(2, 2));
    ASSERT_EQ(issetmask(h, 0), 0);
    // Getting number 3 confirms that the record of the failed call kept number 2.
    EXPECT_EQ(iswrcurr(h, Pair(3, 3).data()), 0);
    EXPECT_EQ(is_record_number, 3);
    isclose(h);

    // A handle that cannot read cannot move: the record is still replaced, then 110.
    h = isopen(path.c_str(), ISM_OUTPUT);
    ASSERT_GE(h, 0);
    EXPECT_EQ(isrewnext(h, Pair(10, 99).data()), -1);
    EXPECT_EQ(is_error, ISE_ENDFILE);
    isclose(h);
    h = isopen(path.c_str(), ISM_INOUT);
    record = Pair(10, 0);
    ASSERT_EQ(isread(h, record.data(), ISR_EQUAL), 0);
    EXPECT_EQ(record, Pair(10, 99));
    // At the plain end of the file the replacement succeeds.
    ASSERT_EQ(isstart(h, &key, 0, Pair(30, 0).data(), ISR_EQUAL), 0);
    ASSERT_EQ(isread(h, record.data(), ISR_CURRENT), 0);
    EXPECT_EQ(isrewnext(h, Pair(30, 7).data()), 0);
    EXPECT_TRUE(IsamCheckFile(path).sound);
}

}  // namespace
