// The tree's own cases: splits and their placement, root splits, serials, free-list order,
// and the read-mode sequences.
#include "isam_test_support.h"
#include "tools/isamcheck/isam_check.h"

#include "isam/isops.h"

#include <cstring>

using isamtest::GetBe16;
using isamtest::GetBe32;
using isamtest::IsamTest;
using isamtest::Key;
using isamtest::ReadBytes;
using isamtest::UnsyncedIsamTest;

namespace {

// Byte size of one index node in the files built here. The raw readers step by it, so another node
// size would put all their offsets wrong.
constexpr int Node = 1024;

// The nodes of the first index read straight from the index file.
struct RawTree {
    // The whole index file is copied here, so a RawTree shows the bytes as they were at that
    // moment and must be built after the writes it is meant to examine.
    explicit RawTree(const std::string& path) : idx(ReadBytes(path + ".idx")) {}
    // The root's number is a big-endian long in the second node, 6 + 2 bytes in, which is byte
    // 1032 of the file.
    int32_t Root() const { return static_cast<int32_t>(GetBe32(idx, Node + 6 + 2)); }
    // Nodes are numbered from 1, so node 3 starts at byte 2048. Number 0 means no node and must
    // not be passed.
    size_t At(int32_t node) const { return static_cast<size_t>(node - 1) * Node; }
    // The count includes its own two bytes: an empty node gives 2, and a leaf with 127 entries of
    // 8 bytes gives 1018.
    int Used(int32_t node) const { return GetBe16(idx, At(node)); }
    // The level is the last byte but one of the node: 0 for a leaf, 1 for a node whose children
    // are leaves.
    int Level(int32_t node) const { return static_cast<int8_t>(idx[At(node) + Node - 2]); }
    // Plain entries of size e: their pointers.
    std::vector<uint32_t> Pointers(int32_t node, int e) const {
        std::vector<uint32_t> out;
        // The pointer is the last four bytes of an entry, a record number in a leaf and a child
        // node above it. The top bit is masked off because it is not part of the number.
        for (int pos = 2; pos < Used(node); pos += e) out.push_back(GetBe32(idx, At(node) + pos + e - 4) & 0x7FFFFFFF);
        return out;
    }
    std::vector<uint8_t> idx;
};

// These tests write up to several hundred records each and cut no power, so they run without
// syncing.
class IsamTree : public UnsyncedIsamTest {};

// Works on a bare context with no file behind it. Kind 1 (index nodes) uses freeLists[0] and kind
// 2 (record numbers) uses freeLists[1]; last is the highest number given out so far.
TEST(IsamFreeList, IndexNodesComeBackLastReleasedFirst) {
    isctx ctx;
    ctx.freeLists[0].last = 20;
    ctx.freeLists[1].last = 10;
    // The first node released, 7, becomes the list's head and stores the later ones as entries: a
    // six-byte header and two four-byte numbers make 14 bytes used.
    for (int32_t n : {7, 9, 12}) is_free_release(&ctx, 1, n);
    EXPECT_EQ(ctx.freeLists[0].head, 7);
    EXPECT_EQ(ctx.freeLists[0].used, 6 + 8);
    // Entries leave from the end, 12 and then 9. With none left the head node 7 is itself given
    // out, the list is empty, and the next request extends last from 20 to 21.
    EXPECT_EQ(is_free_alloc(&ctx, 1), 12);
    EXPECT_EQ(is_free_alloc(&ctx, 1), 9);
    EXPECT_EQ(is_free_alloc(&ctx, 1), 7);
    EXPECT_EQ(ctx.freeLists[0].head, 0);
    EXPECT_EQ(is_free_alloc(&ctx, 1), 21);

    // Records 5 and 8: a node from list 1 holds them, 8 comes back first, and the emptied
    // node returns to list 1.
    is_free_release(&ctx, 2, 5);
    // A record number cannot hold a list the way a free index node can, so its list needs a node
    // from kind 1. That list is empty and its last is 21, hence node 22.
    is_free_release(&ctx, 2, 8);
    EXPECT_EQ(ctx.freeLists[1].head, 22);
    EXPECT_EQ(is_free_alloc(&ctx, 2), 8);
    EXPECT_EQ(is_free_alloc(&ctx, 2), 5);
    EXPECT_EQ(ctx.freeLists[1].head, 0);
    EXPECT_EQ(ctx.freeLists[0].head, 22);
    // Both freed numbers are used up, so the record side grows from 10 to 11, although node 22 now
    // waits in the index list.
    EXPECT_EQ(is_free_alloc(&ctx, 2), 11);

    // In this state a release is dropped: 3 starts no list, and the next request takes 12 at the
    // end instead of reusing 3.
    ctx.state |= IssAppendOnly;
    is_free_release(&ctx, 2, 3);
    EXPECT_EQ(ctx.freeLists[1].head, 0);
    EXPECT_EQ(is_free_alloc(&ctx, 2), 12);
    // The context is a local variable that never goes through isclose, so the test gives up the
    // list buffers itself.
    is_free_release_buffers(&ctx);
}

TEST(IsamFreeList, AFullNodeWaitsForTheFlushAndANewHeadStarts) {
    isctx ctx;
    ctx.freeLists[0].last = 1000;
    is_free_release(&ctx, 1, 2);
    // Node 2 is the head; 3 to 255 are the 253 entries that fill it, 6 + 4 * 253 = 1018 bytes.
    for (int32_t n = 3; n < 3 + 253; ++n) is_free_release(&ctx, 1, n);
    EXPECT_EQ(ctx.freeLists[0].used, 6 + 4 * 253);
    EXPECT_TRUE(ctx.pendingFree.empty());
    // One more does not fit. The full node 2 moves to pendingFree to be written later, and 500
    // becomes a new head with nothing but its header.
    is_free_release(&ctx, 1, 500);
    ASSERT_EQ(ctx.pendingFree.size(), 1u);
    EXPECT_EQ(ctx.pendingFree[0].number, 2);
    EXPECT_EQ(ctx.freeLists[0].head, 500);
    EXPECT_EQ(ctx.freeLists[0].used, 6);
    // The link at offset 2 of the header leads from the new head to the full node, so the 253
    // numbers there stay reachable.
    EXPECT_EQ(is_get_be32(ctx.freeLists[0].node + 2), 2u);
    is_free_release_buffers(&ctx);
}

// Only the first four bytes vary. Bytes 4 to 7 stay zero, which makes equal keys for an index
// placed there, and byte 8 is free for a tag outside either key.
std::vector<uint8_t> LongRecord(int32_t value) {
    std::vector<uint8_t> record(16, 0);
    is_put_long(value, record.data());
    return record;
}

// An entry here is a four-byte key and a four-byte pointer. Entries added past the end of a full
// leaf must leave that leaf full, instead of halving it, so ascending loads do not waste space.
TEST_F(IsamTree, AscendingInsertsFillEveryLeafButTheLast) {
    std::string path = Path("ASC");
    iskeyspec key = Key(0, {{0, 4, KT_LONG}});
    int h = isbuild(path.c_str(), 16, &key, ISM_INOUT | ISM_EXCLUSIVE);
    ASSERT_GE(h, 0);
    for (int32_t i = 1; i <= 500; ++i) ASSERT_EQ(iswrite(h, LongRecord(i).data()), 0);
    // The handle is exclusive, so it is closed before the raw bytes are read. The tests below that
    // open the file shared read it with the handle still open.
    isclose(h);
    RawTree tree(path);
    int32_t root = tree.Root();
    EXPECT_EQ(root, 3);
    ASSERT_EQ(tree.Level(root), 1);
    auto leaves = tree.Pointers(root, 8);
    ASSERT_EQ(leaves.size(), 4u);
    // 500 records make three leaves of 127 entries, 1018 bytes each, and a last one with 500 - 381
    // = 119 entries, 954 bytes.
    for (size_t i = 0; i + 1 < leaves.size(); ++i) EXPECT_EQ(tree.Used(leaves[i]), 2 + 127 * 8);
    EXPECT_EQ(tree.Used(leaves.back()), 2 + (500 - 3 * 127) * 8);
    EXPECT_TRUE(IsamCheckFile(path).sound);
}

// Seven 140-byte entries fill a node; an eighth splits it.
std::vector<uint8_t> WideRecord(int value) {
    std::vector<uint8_t> record(136, ' ');
    // Adding 1000 gives each value four digits, so that text order is number order: 5 becomes 1005
    // and sorts before 1010, where a bare 5 would sort after 10.
    std::string text = std::to_string(1000 + value);
    std::memcpy(record.data(), text.data(), text.size());
    return record;
}

// The old entries part before 40, the middle one of seven. A key below 40 joins the left node (4
// and 4), one above it the right node (3 and 5). Only 75, past the last entry, leaves all seven on
// the left and starts a right node alone.
TEST_F(IsamTree, MiddleSplitPlacesTheNewEntryByItsOffset) {
    struct {
        int inserted;
        std::vector<int> left, right;
    } cases[] = {
        {35, {10, 20, 30, 35}, {40, 50, 60, 70}}, {25, {10, 20, 25, 30}, {40, 50, 60, 70}},
        {45, {10, 20, 30}, {40, 45, 50, 60, 70}}, {5, {5, 10, 20, 30}, {40, 50, 60, 70}},
        {75, {10, 20, 30, 40, 50, 60, 70}, {75}},
    };
    int round = 0;
    for (const auto& c : cases) {
        // Each case has a file of its own, so that its split is the first one in the tree.
        std::string path = Path("SPLIT" + std::to_string(round++));
        iskeyspec key = Key(0, {{0, 136, KT_CHAR}});
        int h = isbuild(path.c_str(), 136, &key, ISM_INOUT);
        ASSERT_GE(h, 0);
        // Seven entries take 2 + 7 * 140 = 982 bytes of the root leaf. The eighth would need 1122,
        // more than a node, so the next write has to split it.
        for (int v = 10; v <= 70; v += 10) ASSERT_EQ(iswrite(h, WideRecord(v).data()), 0);
        ASSERT_EQ(iswrite(h, WideRecord(c.inserted).data()), 0);
        RawTree tree(path);
        int32_t root = tree.Root();
        ASSERT_EQ(tree.Level(root), 1) << c.inserted;
        auto children = tree.Pointers(root, 140);
        ASSERT_EQ(children.size(), 2u);
        // The two entries of a new root carry the same separator.
        EXPECT_EQ(0, std::memcmp(&tree.idx[tree.At(root) + 2], &tree.idx[tree.At(root) + 2 + 140], 136));
        // Turns a node back into the small numbers of the case table: the first four characters of
        // each key, less the 1000 that WideRecord added.
        auto keysOf = [&](int32_t node) {
            std::vector<int> out;
            for (int pos = 2; pos < tree.Used(node); pos += 140)
                out.push_back(std::stoi(std::string(reinterpret_cast<const char*>(&tree.idx[tree.At(node) + pos]), 4)) -
                              1000);
            return out;
        };
        EXPECT_EQ(keysOf(children[0]), c.left) << c.inserted;
        EXPECT_EQ(keysOf(children[1]), c.right) << c.inserted;
        isclose(h);
        EXPECT_TRUE(IsamCheckFile(path).sound);
    }
}

// With duplicates allowed an entry is key, serial and pointer, 12 bytes. The serial orders entries
// whose keys are equal, so the order of insertion holds even when record numbers are reused.
TEST_F(IsamTree, SerialsFollowInsertionAmongEqualKeys) {
    std::string path = Path("DUPS");
    iskeyspec key = Key(KF_DUPS, {{0, 4, KT_LONG}});
    int h = isbuild(path.c_str(), 16, &key, ISM_INOUT);
    ASSERT_GE(h, 0);
    auto record = LongRecord(42);
    for (int i = 0; i < 3; ++i) {
        // Byte 8 lies outside the key and tells the otherwise equal records apart.
        record[8] = static_cast<uint8_t>(i);
        ASSERT_EQ(iswrite(h, record.data()), 0);
    }
    // Takes out the middle one of the three duplicates, serial 1, and frees record number 2 for
    // the next write.
    ASSERT_EQ(isdelrec(h, 2), 0);
    record[8] = 3;
    ASSERT_EQ(iswrite(h, record.data()), 0);
    EXPECT_EQ(is_record_number, 2);  // the freed number is used again
    RawTree tree(path);
    int32_t root = tree.Root();
    std::vector<uint32_t> serials;
    for (int pos = 2; pos < tree.Used(root); pos += 12) serials.push_back(GetBe32(tree.idx, tree.At(root) + pos + 4));
    // The new record gets serial 3, past the highest one, and does not fill the gap left by 1. It
    // therefore comes last although its record number, 2, is lower than its neighbour's.
    EXPECT_EQ(serials, (std::vector<uint32_t>{0, 2, 3}));
    EXPECT_EQ(tree.Pointers(root, 12), (std::vector<uint32_t>{1, 3, 2}));

    // A scan over the duplicates with writes in between meets every record once.
    uint8_t read[16];
    ASSERT_EQ(isstart(h, &key, 0, record.data(), ISR_FIRST), 0);
    std::vector<int> seen;
    while (isread(h, read, ISR_NEXT) == 0) {
        seen.push_back(read[8]);
        if (seen.size() <= 2) {
            // Writes tag 11 after the first read and 12 after the second. Both get higher serials
            // than the entries there, so they land ahead of the scan, which must reach them after
            // 0, 2 and 3.
            record[8] = static_cast<uint8_t>(10 + seen.size());
            ASSERT_EQ(iswrite(h, record.data()), 0);
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 2, 3, 11, 12}));
}

// The index is on bytes 4 to 7, which LongRecord leaves zero, so all keys are equal and only the
// serials order them. At 12 bytes an entry, 600 of them need many leaves, and the scan has to
// cross between leaves while writes change the tree.
TEST_F(IsamTree, ScanOverManyLeavesOfDuplicatesMeetsEachRecordOnce) {
    std::string path = Path("SAME");
    iskeyspec key = Key(KF_DUPS, {{4, 4, KT_LONG}});
    int h = isbuild(path.c_str(), 16, &key, ISM_INOUT);
    ASSERT_GE(h, 0);
    for (int32_t i = 1; i <= 600; ++i) ASSERT_EQ(iswrite(h, LongRecord(i).data()), 0);
    auto record = LongRecord(0);
    ASSERT_EQ(isstart(h, &key, 0, record.data(), ISR_FIRST), 0);
    std::vector<int> seen(1000, 0);
    int32_t next = 601;
    while (isread(h, record.data(), ISR_NEXT) == 0) {
        ++seen[is_get_long(record.data())];
        // One write follows each of the first hundred reads, 601 to 700, so the tree grows at its
        // end while the scan is still near its start.
        if (next <= 700) {
            ASSERT_EQ(iswrite(h, LongRecord(next++).data()), 0);
        }
    }
    // The loop stops on any failed read; this tells a true end of file from an error on the way.
    EXPECT_EQ(is_error, ISE_ENDFILE);
    // A record the scan skipped would show 0 here, one it met twice 2.
    for (int32_t i = 1; i <= 700; ++i) EXPECT_EQ(seen[i], 1) << i;
    IsamCheckResult check = IsamCheckFile(path);
    EXPECT_TRUE(check.sound) << check.verdict;
}

TEST_F(IsamTree, DeletingEverythingLeavesAnEmptyRootLeaf) {
    std::string path = Path("DEL");
    iskeyspec key = Key(0, {{0, 4, KT_LONG}});
    int h = isbuild(path.c_str(), 16, &key, ISM_INOUT);
    ASSERT_GE(h, 0);
    // 401 is prime, so i * 7 % 401 takes each value from 1 to 400 once, in a scattered order: 57
    // gives 399 and 58 gives 5. The leaves therefore split in the middle as well as at the end.
    for (int32_t i = 1; i <= 400; ++i) ASSERT_EQ(iswrite(h, LongRecord(i * 7 % 401).data()), 0);
    for (int32_t i = 1; i <= 400; ++i) {
        ASSERT_EQ(isdelete(h, LongRecord(i).data()), 0) << i;
        // The check runs on the way too, with the handle open, so that damage from removing nodes
        // shows near the deletes that caused it.
        if (i % 100 == 0) {
            ASSERT_TRUE(IsamCheckFile(path).sound) << IsamCheckFile(path).verdict;
        }
    }
    RawTree tree(path);
    // Two bytes used is the count alone: no entries are left, and level 0 shows the tree has
    // shrunk back to a single leaf.
    EXPECT_EQ(tree.Used(tree.Root()), 2);
    EXPECT_EQ(tree.Level(tree.Root()), 0);
    uint8_t record[16];
    EXPECT_EQ(isread(h, record, ISR_FIRST), -1);
    EXPECT_EQ(is_error, ISE_ENDFILE);
    // Everything freed is used again before the file grows.
    int32_t lastNode = static_cast<int32_t>(GetBe32(tree.idx, 37));
    for (int32_t i = 1; i <= 400; ++i) ASSERT_EQ(iswrite(h, LongRecord(i).data()), 0);
    // Offset 37 of the index file holds the number of its last node. The earlier value was taken
    // from the copy made before this second round, so equal numbers mean the new leaves came from
    // the free list.
    EXPECT_EQ(static_cast<int32_t>(GetBe32(ReadBytes(path + ".idx"), 37)), lastNode);
    EXPECT_TRUE(IsamCheckFile(path).sound);
}

// A file with one unique index on the first four bytes, kept open through h_. The tests speak in
// key values, and the helpers turn them into records and back.
class IsamReadModes : public IsamTest {
protected:
    void SetUp() override {
        // The base SetUp has to run first, because Path needs the test's folder; the base TearDown
        // closes h_ with the other handles.
        IsamTest::SetUp();
        path_ = Path("R");
        key_ = Key(0, {{0, 4, KT_LONG}});
        h_ = isbuild(path_.c_str(), 16, &key_, ISM_INOUT);
        ASSERT_GE(h_, 0);
    }
    void Fill(std::initializer_list<int32_t> values) {
        // Records are written in the order given, so in a fresh file the third value is record
        // number 3. The tests that delete by number count on it.
        for (int32_t v : values) ASSERT_EQ(iswrite(h_, LongRecord(v).data()), 0);
    }
    // Value read, or -error.
    int32_t Read(int mode, int32_t keyValue = 0) {
        // One buffer serves both ways: it carries the key in for the modes that search and the
        // record out. The values used are positive, so a negative result can only be an error.
        auto record = LongRecord(keyValue);
        if (isread(h_, record.data(), mode) != 0) return -is_error;
        return is_get_long(record.data());
    }
    int32_t Start(int mode, int32_t keyValue = 0, int length = 0) {
        auto record = LongRecord(keyValue);
        // A length of 0 compares the whole key. Start only sets the position; the record itself
        // comes with the next read.
        if (isstart(h_, &key_, length, record.data(), mode) != 0) return -is_error;
        return 0;
    }
    std::string path_;
    iskeyspec key_;
    int h_ = -1;
};

TEST_F(IsamReadModes, EmptyFile) {
    // Positioning at the first record succeeds even when there is none. After that a read by
    // position reports the end of the file, a search reports not found, and whatever needs a
    // current record reports that there is none.
    EXPECT_EQ(Start(ISR_FIRST), 0);
    EXPECT_EQ(Read(ISR_NEXT), -ISE_ENDFILE);
    EXPECT_EQ(Read(ISR_FIRST), -ISE_ENDFILE);
    EXPECT_EQ(Read(ISR_EQUAL, 5), -ISE_NOTFOUND);
    EXPECT_EQ(Read(ISR_CURRENT), -ISE_NOCURRENT);
    EXPECT_EQ(isdelcurr(h_), -1);
    EXPECT_EQ(is_error, ISE_NOCURRENT);
}

TEST_F(IsamReadModes, SequencesByIndex) {
    Fill({30, 10, 50, 20, 40});
    // 25 is not in the file, so the position is set before 30, and the first ISR_NEXT returns 30
    // itself instead of stepping over it.
    EXPECT_EQ(Start(ISR_GTEQ, 25), 0);
    EXPECT_EQ(Read(ISR_NEXT), 30);
    EXPECT_EQ(Read(ISR_NEXT), 40);
    EXPECT_EQ(Read(ISR_NEXT), 50);
    EXPECT_EQ(Read(ISR_NEXT), -ISE_ENDFILE);
    // Running off the end leaves the position behind the last record, so one step back gives 50
    // again. The front works the same way below: after the failed ISR_PREV, ISR_NEXT gives 10.
    EXPECT_EQ(Read(ISR_PREV), 50);
    EXPECT_EQ(Read(ISR_PREV), 40);
    EXPECT_EQ(Read(ISR_CURRENT), 40);
    EXPECT_EQ(Read(ISR_FIRST), 10);
    EXPECT_EQ(Read(ISR_PREV), -ISE_ENDFILE);
    EXPECT_EQ(Read(ISR_NEXT), 10);
    EXPECT_EQ(Read(ISR_LAST), 50);
    EXPECT_EQ(Read(ISR_GREATER, 20), 30);
    EXPECT_EQ(Read(ISR_GTEQ, 20), 20);
    EXPECT_EQ(Read(ISR_EQUAL, 25), -ISE_NOTFOUND);
    EXPECT_EQ(Read(ISR_GREATER, 50), -ISE_NOTFOUND);
    EXPECT_EQ(Start(ISR_EQUAL, 99), -ISE_NOTFOUND);
    EXPECT_EQ(Start(ISR_LAST), 0);
    EXPECT_EQ(Read(ISR_PREV), 50);
    EXPECT_EQ(Start(ISR_FIRST), 0);
    // A start alone makes no record current, so there is nothing for isdelcurr to delete until a
    // read has succeeded.
    EXPECT_EQ(isdelcurr(h_), -1);
    EXPECT_EQ(is_error, ISE_NOCURRENT);
}

// The current record deleted by another handle: the reads go on from where it was, also
// when its number went to a record written after it, which is another record.
TEST_F(IsamReadModes, ReadsAfterAnotherHandleDeletedTheCurrentRecord) {
    Fill({10, 20, 30});
    EXPECT_EQ(Read(ISR_EQUAL, 20), 20);
    int other = isopen(path_.c_str(), ISM_INOUT);
    ASSERT_GE(other, 0);
    ASSERT_EQ(isdelete(other, LongRecord(20).data()), 0);
    // The current record is gone, so ISR_CURRENT gives the one that followed it and makes that
    // current.
    EXPECT_EQ(Read(ISR_CURRENT), 30);
    ASSERT_EQ(isdelete(other, LongRecord(30).data()), 0);
    EXPECT_EQ(Read(ISR_NEXT), -ISE_ENDFILE);
    EXPECT_EQ(Read(ISR_LAST), 10);
    ASSERT_EQ(isdelete(other, LongRecord(10).data()), 0);
    ASSERT_EQ(iswrite(other, LongRecord(15).data()), 0);
    // Numbers 2, 3 and 1 were freed in that order and the last one freed comes back first, so 15
    // takes number 1, which the reader still remembers as that of record 10.
    ASSERT_EQ(is_record_number, 1);
    ASSERT_EQ(iswrite(other, LongRecord(40).data()), 0);
    // A reader that went by the number alone would take 15 for its current record and step over it
    // to 40.
    EXPECT_EQ(Read(ISR_NEXT), 15);
    EXPECT_EQ(Read(ISR_NEXT), 40);
}

TEST_F(IsamReadModes, PartialKeysCompareTheStartLength) {
    iskeyspec text = Key(KF_DUPS, {{4, 8, KT_CHAR}});
    std::string path = Path("TXT");
    int h = isbuild(path.c_str(), 16, &text, ISM_INOUT);
    ASSERT_GE(h, 0);
    for (const char* word : {"APPLE   ", "APRICOT ", "BANANA  ", "APE     "}) {
        auto record = LongRecord(0);
        std::memcpy(record.data() + 4, word, 8);
        ASSERT_EQ(iswrite(h, record.data()), 0);
    }
    auto probe = LongRecord(0);
    std::memcpy(probe.data() + 4, "AP      ", 8);
    // Only the first two key bytes are compared, so "AP" matches three words and the position is
    // set before the lowest, APE. The length does not bound the scan, which runs on to BANANA.
    ASSERT_EQ(isstart(h, &text, 2, probe.data(), ISR_EQUAL), 0);
    std::vector<std::string> words;
    uint8_t record[16];
    while (isread(h, record, ISR_NEXT) == 0) words.emplace_back(reinterpret_cast<char*>(record + 4), 3);
    EXPECT_EQ(words, (std::vector<std::string>{"APE", "APP", "APR", "BAN"}));
    // The key has 8 bytes, so a length of 9 is refused. Neither this failed start nor the next one
    // may change the length of 2 set before.
    EXPECT_EQ(isstart(h, &text, 9, probe.data(), ISR_EQUAL), -1);
    EXPECT_EQ(is_error, ISE_BADARG);
    iskeyspec unknown = Key(0, {{0, 4, KT_LONG}});
    EXPECT_EQ(isstart(h, &unknown, 0, probe.data(), ISR_EQUAL), -1);
    EXPECT_EQ(is_error, ISE_BADKEY);
    // The start length stays until the next start.
    std::memcpy(probe.data() + 4, "APX     ", 8);
    // isread overwrites its buffer, and probe is needed again with APX for the last search, so a
    // copy is used here.
    std::memcpy(record, probe.data(), 16);
    ASSERT_EQ(isread(h, record, ISR_EQUAL), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 4), 3), "APE");
    // Length 0 brings back the whole key, and APX, which matched by its first two bytes a moment
    // ago, is no longer found.
    ASSERT_EQ(isstart(h, &text, 0, probe.data(), ISR_FIRST), 0);
    EXPECT_EQ(isread(h, probe.data(), ISR_EQUAL), -1);
    EXPECT_EQ(is_error, ISE_NOTFOUND);
}

TEST_F(IsamReadModes, PhysicalOrderSkipsDeletedSlots) {
    Fill({10, 20, 30, 40});
    ASSERT_EQ(isdelrec(h_, 2), 0);
    ASSERT_EQ(isdelrec(h_, 4), 0);
    // Index 0 is the order of record numbers; the file's own index is number 1.
    ASSERT_EQ(isselect(h_, 0, 0), 0);
    EXPECT_EQ(Read(ISR_FIRST), 10);
    EXPECT_EQ(Read(ISR_NEXT), 30);
    EXPECT_EQ(Read(ISR_NEXT), -ISE_ENDFILE);
    EXPECT_EQ(Read(ISR_LAST), 30);
    // In record order ISR_EQUAL looks for the number in the global is_record_number and not for a
    // key. Slot 2 was deleted, so it is not found.
    is_record_number = 2;
    EXPECT_EQ(Read(ISR_EQUAL), -ISE_NOTFOUND);
    uint8_t record[16];
    EXPECT_EQ(isreadrec(h_, record, 2), -1);
    EXPECT_EQ(is_error, ISE_NOTFOUND);
    // A deleted slot inside the file is not found, while 9, beyond the four slots there are, is a
    // bad argument.
    EXPECT_EQ(isreadrec(h_, record, 9), -1);
    EXPECT_EQ(is_error, ISE_BADARG);
    EXPECT_EQ(isreadrec(h_, record, 3), 0);
    EXPECT_EQ(is_get_long(record), 30);
    int index = -1;
    int32_t number = -1;
    // Selects index 1 and makes record 3 the position in one call; isposition must give both back.
    ASSERT_EQ(isselectgoto(h_, 1, 3), 0);
    ASSERT_EQ(isposition(h_, &index, &number), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(isselect(h_, 2, 0), -1);
    EXPECT_EQ(is_error, ISE_BADKEY);
}

TEST_F(IsamReadModes, RewriteAndDeleteByCurrentRecord) {
    Fill({10, 20, 30});
    EXPECT_EQ(Read(ISR_EQUAL, 20), 20);
    auto changed = LongRecord(25);
    // The new key moves the record from 20 to 25 in the index. It still lies between 10 and 30, so
    // the walk below meets it second.
    ASSERT_EQ(isrewcurr(h_, changed.data()), 0);
    EXPECT_EQ(Read(ISR_FIRST), 10);
    EXPECT_EQ(Read(ISR_NEXT), 25);
    ASSERT_EQ(isdelcurr(h_), 0);
    EXPECT_EQ(Read(ISR_NEXT), 30);
    EXPECT_EQ(Read(ISR_FIRST), 10);
    // Rewrites the current record, 10 to 11, and then moves on: the current record afterwards is
    // 30.
    ASSERT_EQ(isrewnext(h_, LongRecord(11).data()), 0);
    EXPECT_EQ(Read(ISR_CURRENT), 30);
    EXPECT_EQ(Read(ISR_FIRST), 11);
    // isrewrite finds the record to replace by the key in the buffer, and no record has 99.
    EXPECT_EQ(isrewrite(h_, LongRecord(99).data()), -1);
    EXPECT_EQ(is_error, ISE_NOTFOUND);
    int32_t id = 0;
    // The highest 32-bit value is still given out; the one after it starts again at 1, not at zero
    // or a negative number.
    ASSERT_EQ(issetunique(h_, 2147483647), 0);
    ASSERT_EQ(isuniqueid(h_, &id), 0);
    EXPECT_EQ(id, 2147483647);
    ASSERT_EQ(isuniqueid(h_, &id), 0);
    EXPECT_EQ(id, 1);
    // Unlike iswrite, which left the scan in the serial test where it was, iswrcurr makes the new
    // record the current one.
    ASSERT_EQ(iswrcurr(h_, LongRecord(60).data()), 0);
    EXPECT_EQ(Read(ISR_CURRENT), 60);
}

}  // namespace
