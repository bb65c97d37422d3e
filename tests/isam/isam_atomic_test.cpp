// Failing changes leave the files as they were; damaged nodes end calls cleanly.
#include "isam_test_support.h"
#include "tools/isamcheck/isam_check.h"

#include "platform/runtime/files.h"

#include <cerrno>
#include <cstring>
#include <functional>

using isamtest::GetBe32;
using isamtest::IsamTest;
using isamtest::Key;
using isamtest::ReadBytes;
using isamtest::WriteBytes;

namespace {

// Three longs at offsets 0, 4 and 8, the other 12 bytes zero. Tests whose records are shorter than
// 24 bytes pass the same buffer, which is then longer than the record.
std::vector<uint8_t> Triple(int32_t a, int32_t b, int32_t c) {
    std::vector<uint8_t> record(24, 0);
    is_put_long(a, record.data());
    is_put_long(b, record.data() + 4);
    is_put_long(c, record.data() + 8);
    return record;
}

class IsamAtomic : public IsamTest {
protected:
    // The fault hooks capture a test's local variables by reference, and those are gone once the
    // test body returns. The hook is therefore removed before the base class does its own
    // clean-up.
    void TearDown() override {
        rt::SetIoFaultHook(nullptr);
        IsamTest::TearDown();
    }
};

// Three unique indexes hold i, 1000 + i and 2000 + i for records 1 to 300. Each refused call must
// leave both files equal, byte for byte, to the copies read before it.
TEST_F(IsamAtomic, DuplicateOnAnyIndexLeavesBothFilesUnchanged) {
    std::string path = Path("THREE");
    iskeyspec keys[] = {Key(0, {{0, 4, KT_LONG}}), Key(0, {{4, 4, KT_LONG}}), Key(0, {{8, 4, KT_LONG}})};
    int h = isbuild(path.c_str(), 24, &keys[0], ISM_INOUT);
    ASSERT_GE(h, 0);
    for (const iskeyspec& more : {keys[1], keys[2]}) ASSERT_EQ(isaddindex(h, &more), 0);
    for (int32_t i = 1; i <= 300; ++i) ASSERT_EQ(iswrite(h, Triple(i, 1000 + i, 2000 + i).data()), 0);
    const auto idx = ReadBytes(path + ".idx"), dat = ReadBytes(path + ".dat");
    // Values from 9001 up are new, so each case clashes on one index alone. In the second, 9003 is
    // free in the first index but 1005 belongs to record 5, so the refusal comes from a later
    // index and nothing may remain in the first. The rewrites change record 7 to a value held by
    // record 8 or 9.
    struct {
        const char* what;
        std::function<int()> call;
    } cases[] = {
        {"write, first index", [&] { return iswrite(h, Triple(5, 9001, 9002).data()); }},
        {"write, second index", [&] { return iswrite(h, Triple(9003, 1005, 9004).data()); }},
        {"write, third index", [&] { return iswrite(h, Triple(9005, 9006, 2005).data()); }},
        {"rewrite, second index", [&] { return isrewrite(h, Triple(7, 1008, 9007).data()); }},
        {"rewrite, third index", [&] { return isrewrite(h, Triple(7, 9008, 2009).data()); }},
        {"rewrite by number, first index", [&] { return isrewrec(h, 7, Triple(8, 9009, 9010).data()); }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), -1) << c.what;
        EXPECT_EQ(is_error, ISE_DUPLICATE) << c.what;
        EXPECT_EQ(ReadBytes(path + ".idx"), idx) << c.what;
        EXPECT_EQ(ReadBytes(path + ".dat"), dat) << c.what;
    }
    // The refused write used up no record number.
    ASSERT_EQ(iswrite(h, Triple(301, 1301, 2301).data()), 0);
    // 300 records were stored, so the next number is 301 only if none of the refused calls took
    // one.
    EXPECT_EQ(is_record_number, 301);
    EXPECT_TRUE(IsamCheckFile(path).sound);
}

// Fails one write in a call, at a position that moves from record to record, so that the failure
// falls on different steps of an insert. After each failure the file must check as sound and the
// record must be absent.
TEST_F(IsamAtomic, FailedWritesDuringSplitsLeaveASoundFile) {
    std::string path = Path("FAULT");
    iskeyspec key = Key(KF_DUPS | KF_LEADCOMP | KF_TRAILCOMP, {{0, 120, KT_CHAR}});
    iskeyspec primary = Key(0, {{120, 4, KT_LONG}});
    int h = isbuild(path.c_str(), 128, &primary, ISM_INOUT);
    ASSERT_GE(h, 0);
    ASSERT_EQ(isaddindex(h, &key), 0);
    int failAt = 0, writes = 0;
    // Only the write whose count equals failAt fails; those after it succeed, so the undo can
    // write. The count is at least 1 when compared, so failAt 0 turns the fault off.
    rt::SetIoFaultHook([&](rt::IoOp op, int) {
        if (op != rt::IoOp::Write) return 0;
        return ++writes == failAt ? ENOSPC : 0;
    });
    int32_t stored = 0;
    for (int32_t i = 1; i <= 400; ++i) {
        std::vector<uint8_t> record(128, ' ');
        // 7919 and 1000 share no factor, so the 400 keys differ and arrive out of order: K919,
        // K838, K757 and so on. Inserts thus land all over the index instead of at its end.
        std::string text = "K" + std::to_string(i * 7919 % 1000);
        std::memcpy(record.data(), text.data(), text.size());
        is_put_long(i, record.data() + 120);
        writes = 0;
        // Runs through 1 to 5: record 1 fails at its second write, record 5 at its first. A call
        // that makes fewer writes than failAt meets no fault and succeeds.
        failAt = 1 + i % 5;
        int rc = iswrite(h, record.data());
        if (rc == 0) {
            ++stored;
            continue;
        }
        EXPECT_EQ(is_error, ENOSPC);
        failAt = 0;
        IsamCheckResult check = IsamCheckFile(path);
        ASSERT_TRUE(check.sound) << i << ": " << check.verdict;
        // The lookup goes by the long at offset 120, the primary key, which is different for each
        // record, so a match could only be the record that failed.
        ASSERT_EQ(isread(h, record.data(), ISR_EQUAL), -1) << i;
    }
    failAt = 0;
    IsamCheckResult check = IsamCheckFile(path);
    EXPECT_TRUE(check.sound) << check.verdict;
    // Without a single success the checks above would have seen nothing but an empty file.
    EXPECT_GT(stored, 0);
}

// The caller must learn why the change failed, not what went wrong while it was being undone:
// ENOSPC from the write has to survive the EIO that follows.
TEST_F(IsamAtomic, AFailureWhileCleaningUpKeepsTheFirstError) {
    std::string path = Path("TWICE");
    iskeyspec key = Key(0, {{0, 4, KT_LONG}});
    int h = isbuild(path.c_str(), 16, &key, ISM_INOUT);
    ASSERT_GE(h, 0);
    for (int32_t i = 1; i <= 300; ++i) ASSERT_EQ(iswrite(h, Triple(i, 0, 0).data()), 0);
    bool broken = false;
    // Once the first write fails, every read fails as well: the clean-up cannot re-read.
    rt::SetIoFaultHook([&](rt::IoOp op, int) {
        // The flag stays set until the hook is removed. Later writes get ENOSPC again and every
        // other operation EIO, so the two causes can be told apart in is_error.
        if (op == rt::IoOp::Write) broken = true;
        return broken ? (op == rt::IoOp::Write ? ENOSPC : EIO) : 0;
    });
    EXPECT_EQ(iswrite(h, Triple(301, 0, 0).data()), -1);
    EXPECT_EQ(is_error, ENOSPC);
    rt::SetIoFaultHook(nullptr);
    // With the faults gone the same open handle must work again, without a close and reopen.
    ASSERT_EQ(iswrite(h, Triple(302, 0, 0).data()), 0);
    auto record = Triple(300, 0, 0);
    EXPECT_EQ(isread(h, record.data(), ISR_EQUAL), 0);
    EXPECT_TRUE(IsamCheckFile(path).sound);
}

class IsamCorruptNodes : public IsamTest {
protected:
    // 300 records keyed on a long: a root of level 1 over three leaves.
    std::string MakeFile() {
        std::string path = Path("C");
        iskeyspec key = Key(0, {{0, 4, KT_LONG}});
        int h = isbuild(path.c_str(), 8, &key, ISM_INOUT);
        EXPECT_GE(h, 0);
        for (int32_t i = 1; i <= 300; ++i) {
            uint8_t record[8] = {};
            is_put_long(i, record);
            EXPECT_EQ(iswrite(h, record), 0);
        }
        // Closed before the tests edit the bytes, so that each case starts from a fresh open of
        // the damaged file.
        isclose(h);
        return path;
    }
};

// Damages the root's first child link or the leaf it leads to, then reads the file from first to
// last. Wherever the damage is met, the walk must end with ISE_CORRUPT and a report.
TEST_F(IsamCorruptNodes, DamagedNodesFailWithCorrupt) {
    const std::string path = MakeFile();
    const auto good = ReadBytes(path + ".idx");
    // Node n starts at (n - 1) * 1024, so the root, node 3, is at 2048.
    const size_t root = 2 * 1024;
    // A node begins with a two-byte used count, then entries of a four-byte key and a four-byte
    // number. Skipping 2 + 4 bytes reaches the child number of the root's first entry.
    const uint32_t firstLeaf = GetBe32(good, root + 2 + 4);
    const size_t leaf = (firstLeaf - 1) * 1024;
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    // The used count includes its own two bytes, so 0 and 1 are too small, and 2 + 8 * 10 + 3 = 85
    // leaves three bytes over after ten entries. A root that names itself, node 3, would make an
    // unchecked descent go round for ever.
    const Damage cases[] = {
        {"leaf used 0", [&](auto& b) { isamtest::PutBe16(b, leaf, 0); }},
        {"leaf used 1", [&](auto& b) { isamtest::PutBe16(b, leaf, 1); }},
        {"leaf used 1021", [&](auto& b) { isamtest::PutBe16(b, leaf, 1021); }},
        {"leaf used 65535", [&](auto& b) { isamtest::PutBe16(b, leaf, 65535); }},
        {"leaf entries misaligned", [&](auto& b) { isamtest::PutBe16(b, leaf, 2 + 8 * 10 + 3); }},
        {"leaf level 1", [&](auto& b) { b[leaf + 1022] = 1; }},
        {"child is the root itself", [&](auto& b) { isamtest::PutBe32(b, root + 2 + 4, 3); }},
        {"child 1", [&](auto& b) { isamtest::PutBe32(b, root + 2 + 4, 1); }},
        {"child past the last node", [&](auto& b) { isamtest::PutBe32(b, root + 2 + 4, 500); }},
    };
    for (const Damage& d : cases) {
        auto bytes = good;
        d.apply(bytes);
        WriteBytes(path + ".idx", bytes);
        // Cleared for each case, so that a report found below comes from this damage and not from
        // the one before.
        isamtest::Reports().clear();
        int h = isopen(path.c_str(), ISM_INOUT);
        uint8_t record[8] = {};
        int rc = h < 0 ? -1 : isread(h, record, ISR_FIRST);
        if (rc == 0) {
            // The loop ends only on an error. A walk that reached the end of the file unhindered
            // would leave another error than ISE_CORRUPT, and the check below would fail.
            while ((rc = isread(h, record, ISR_NEXT)) == 0) {}
        }
        EXPECT_EQ(is_error, ISE_CORRUPT) << d.what;
        EXPECT_FALSE(isamtest::Reports().empty()) << d.what;
        if (h >= 0) isclose(h);
    }
}

TEST_F(IsamCorruptNodes, DamagedFreeListsFailWithCorrupt) {
    const std::string path = MakeFile();
    int h = isopen(path.c_str(), ISM_INOUT);
    ASSERT_GE(h, 0);
    // Records 1 to 127 fill the first leaf, as (1022 - 2) / 8 gives 127 whole entries. Deleting
    // them all empties it, which puts a node on the free list.
    for (int32_t i = 1; i <= 127; ++i) {
        uint8_t record[8] = {};
        is_put_long(i, record);
        ASSERT_EQ(isdelete(h, record), 0);
    }
    isclose(h);
    const auto good = ReadBytes(path + ".idx"), data = ReadBytes(path + ".dat");
    // The header holds the first node of the index free list at offset 29; 0 means an empty list.
    const uint32_t head = GetBe32(good, 29);
    ASSERT_NE(head, 0u);
    const size_t node = (head - 1) * 1024;
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    // A free-list node holds a used count, the next node's number at offset 2 and four-byte
    // entries from offset 6. A count of 10 thus means one entry, here naming node 1, the header.
    // The cycle makes the node its own successor, and 1020 leaves 1014 bytes, which is no whole
    // number of entries.
    const Damage cases[] = {
        {"entry 1",
         [&](auto& b) {
             isamtest::PutBe16(b, node, 10);
             isamtest::PutBe32(b, node + 6, 1);
         }},
        {"cycle", [&](auto& b) { isamtest::PutBe32(b, node + 2, head); }},
        {"trailer", [&](auto& b) { b[node + 1022] = 0; }},
        {"count", [&](auto& b) { isamtest::PutBe16(b, node, 1020); }},
    };
    for (const Damage& d : cases) {
        auto bytes = good;
        d.apply(bytes);
        WriteBytes(path + ".idx", bytes);
        // The deletes of the case before may have changed the data file too, so both files are put
        // back together.
        WriteBytes(path + ".dat", data);
        h = isopen(path.c_str(), ISM_INOUT);
        // The open must accept the file: this damage is to be found when a delete uses the list.
        ASSERT_GE(h, 0) << d.what;
        int rc = 0;
        // Emptying the next leaf gives a node back to the damaged list.
        for (int32_t i = 128; i <= 300 && rc == 0; ++i) {
            uint8_t record[8] = {};
            is_put_long(i, record);
            rc = isdelete(h, record);
        }
        EXPECT_EQ(rc, -1) << d.what;
        EXPECT_EQ(is_error, ISE_CORRUPT) << d.what;
        isclose(h);
    }
}

TEST_F(IsamCorruptNodes, HeadersAndListsTheFilesCannotHoldAreRefused) {
    const std::string path = MakeFile();
    int h = isopen(path.c_str(), ISM_INOUT);
    ASSERT_GE(h, 0);
    for (int32_t i = 1; i <= 10; ++i) {
        uint8_t record[8] = {};
        is_put_long(i, record);
        ASSERT_EQ(isdelete(h, record), 0);
    }
    isclose(h);
    const auto good = ReadBytes(path + ".idx"), data = ReadBytes(path + ".dat");
    // The ten deletes put their record numbers on the data free list, whose first node stands at
    // offset 25 of the header.
    const uint32_t dataHead = GetBe32(good, 25);
    ASSERT_NE(dataHead, 0u);
    struct Damage {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
        // Whether isopen accepts the damage, leaving it to be met by the first write that needs
        // the list.
        bool opens;
    };
    // A used count of 6 covers just the count and the next link, so the node offers no record
    // number. Offset 33 holds the last record number, 300 in the good file, so 301 is the smallest
    // value the data file cannot hold. Offset 13 holds the record length.
    const Damage cases[] = {
        {"data free-list node without numbers", [&](auto& b) { isamtest::PutBe16(b, (dataHead - 1) * 1024, 6); }, true},
        {"last record far past the data file", [&](auto& b) { isamtest::PutBe32(b, 33, 83886080); }, false},
        {"last record one past the data file", [&](auto& b) { isamtest::PutBe32(b, 33, 301); }, false},
        {"record length above the maximum", [&](auto& b) { isamtest::PutBe16(b, 13, IsMaxRecLen + 1); }, false},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        auto bytes = good;
        d.apply(bytes);
        WriteBytes(path + ".idx", bytes);
        WriteBytes(path + ".dat", data);
        IsamCheckResult check = IsamCheckFile(path);
        EXPECT_FALSE(check.sound);
        if (d.opens) {
            EXPECT_NE(check.verdict.find("holds no numbers"), std::string::npos) << check.verdict;
        }
        h = isopen(path.c_str(), ISM_INOUT);
        if (!d.opens) {
            EXPECT_EQ(h, -1);
            EXPECT_EQ(is_error, ISE_CORRUPT);
            continue;
        }
        ASSERT_GE(h, 0);
        // The node's own number is not a record number: record 11 stays as it is.
        uint8_t record[8] = {};
        is_put_long(301, record);
        // The new record needs a number from the free list and finds a node without any, so the
        // write must fail, not take a number from elsewhere.
        EXPECT_EQ(iswrite(h, record), -1);
        EXPECT_EQ(is_error, ISE_CORRUPT);
        is_put_long(11, record);
        EXPECT_EQ(isread(h, record, ISR_EQUAL), 0);
        isclose(h);
        EXPECT_EQ(ReadBytes(path + ".dat"), data);
    }
    // The last case left the good data file in place, so restoring the index alone makes the pair
    // sound again and shows that the edits were what the checker refused.
    WriteBytes(path + ".idx", good);
    EXPECT_TRUE(IsamCheckFile(path).sound);
}

TEST_F(IsamAtomic, TwoFailuresPerCallLeaveTheFileUnchangedOrTheChangeMade) {
    std::string path = Path("DOUBLE");
    iskeyspec keys[] = {Key(0, {{0, 4, KT_LONG}}), Key(KF_DUPS, {{4, 4, KT_LONG}})};
    int h = isbuild(path.c_str(), 24, &keys[0], ISM_INOUT);
    ASSERT_GE(h, 0);
    ASSERT_EQ(isaddindex(h, &keys[1]), 0);
    int failAt = 0, writes = 0;
    // Two writes in a row fail, so the second failure can hit the undoing or completing of the
    // change that the first one broke. With i = 1, failAt is 2 and writes 2 and 3 fail.
    rt::SetIoFaultHook([&](rt::IoOp op, int) {
        if (op != rt::IoOp::Write || failAt == 0) return 0;
        ++writes;
        return writes == failAt || writes == failAt + 1 ? EIO : 0;
    });
    int unchanged = 0, made = 0;
    // The expected state: whether record i should be in the file. It changes only when a call
    // reports success; entry 0 is unused.
    std::vector<bool> present(301, false);
    // Writes of every record, then deletes of the even ones, each with two failures: an I/O
    // error and nothing changed, or success and the change there, completed by the next call.
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t i = 1; i <= 300; ++i) {
            if (pass == 1 && (i % 2 != 0 || !present[i])) continue;
            SCOPED_TRACE(i);
            writes = 0;
            failAt = 1 + i % 4;
            auto record = Triple(i, i % 9, 0);
            int rc = pass == 0 ? iswrite(h, record.data()) : isdelete(h, record.data());
            // Turned off before the probe, so that the next call can complete a pending change
            // undisturbed.
            failAt = 0;
            if (rc == 0) {
                present[i] = pass == 0;
                ++made;
            } else {
                ASSERT_EQ(is_error, EIO);
                ASSERT_NE(is_error_detail, 0);
                ++unchanged;
            }
            auto probe = Triple(i, 0, 0);
            // The probe comes before the checker because a change reported as made may still be
            // waiting for this next call to complete it.
            ASSERT_EQ(isread(h, probe.data(), ISR_EQUAL) == 0, present[i]);
            IsamCheckResult check = IsamCheckFile(path);
            ASSERT_TRUE(check.sound) << check.verdict;
        }
    }
    // Both outcomes must occur often among the at most 450 calls, or the test would prove only one
    // side of its rule.
    EXPECT_GT(unchanged, 50);
    EXPECT_GT(made, 50);
    isclose(h);
    // What the open handle showed must also hold for a fresh open that has only the files to go
    // by.
    h = isopen(path.c_str(), ISM_INOUT);
    ASSERT_GE(h, 0);
    for (int32_t i = 1; i <= 300; ++i) {
        auto record = Triple(i, 0, 0);
        EXPECT_EQ(isread(h, record.data(), ISR_EQUAL) == 0, present[i]) << i;
    }
}

}  // namespace
