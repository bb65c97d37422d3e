// Keys: building, ordering, null test, compression and the field helpers.
#include "isam/isops.h"
#include "isam_test_support.h"

#include <cmath>
#include <cstring>
#include <limits>

using isamtest::Key;

namespace {

// The index is described in a bare isctx with no file opened, so the key functions can be called
// on it directly. The context and the pointer stay together for the length of a test.
struct IndexFixture {
    explicit IndexFixture(const iskeyspec& key) { ix = is_index_add(&ctx, key); }
    isctx ctx;
    isindex* ix;
};

// Takes int so that a braced list can mix values such as 0xFF with characters; each is cut to its
// low eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

// Copies the value's own memory, so the bytes are in the host's order, as the machine kinds need,
// unlike the big-endian bytes spelled out for KT_INT and KT_LONG.
template <class T>
std::vector<uint8_t> Machine(T value) {
    std::vector<uint8_t> out(sizeof value);
    std::memcpy(out.data(), &value, sizeof value);
    return out;
}

// Reduces a result to -1, 0 or 1, since the tests rely on the sign of a comparison and not on its
// size.
int Sign(int v) { return (v > 0) - (v < 0); }

struct CompareCase {
    const char* what;
    iskeyspec key;
    std::vector<uint8_t> a, b;
    int compareLength;  // 0 = whole key
    int expected;       // sign of compare(a, b)
};

TEST(IsamKeyCompare, OrdersEveryKindAsDescribed) {
    // In the INT cases only the first byte carries the sign: FF FE is -2 and sorts below 00 01,
    // while 01 80 is 384 and sorts above 01 7F, which is 383.
    const CompareCase cases[] = {
        {"INT first byte signed", Key(0, {{0, 2, KT_INT}}), Bytes({0xFF, 0xFE}), Bytes({0x00, 0x01}), 0, -1},
        {"INT later byte unsigned", Key(0, {{0, 2, KT_INT}}), Bytes({0x01, 0x80}), Bytes({0x01, 0x7F}), 0, 1},
        {"LONG negative first", Key(0, {{0, 4, KT_LONG}}), Bytes({0x80, 0, 0, 0}), Bytes({0x7F, 0xFF, 0xFF, 0xFF}), 0,
         -1},
        {"CHAR unsigned", Key(0, {{0, 1, KT_CHAR}}), Bytes({0x80}), Bytes({0x7F}), 0, 1},
        {"DESC reverses", Key(0, {{0, 1, KT_CHAR | KT_DESC}}), Bytes({'A'}), Bytes({'B'}), 0, 1},
        {"DESC only its part", Key(0, {{0, 1, KT_CHAR}, {1, 1, KT_CHAR | KT_DESC}}), Bytes({'A', 'B'}),
         Bytes({'A', 'C'}), 0, 1},
        {"first part decides", Key(0, {{0, 1, KT_CHAR}, {1, 1, KT_CHAR | KT_DESC}}), Bytes({'A', 'Z'}),
         Bytes({'B', 'A'}), 0, -1},
        {"partial length", Key(0, {{0, 4, KT_CHAR}}), Bytes({'A', 'B', 'C', 'D'}), Bytes({'A', 'B', 'X', 'Y'}), 2, 0},
        {"STRING NUL sorts first", Key(0, {{0, 3, KT_STRING}}), Bytes({'A', 0, 0}), Bytes({'A', 'A', 0}), 0, -1},
        {"MLONG numeric", Key(0, {{0, 4, KT_MLONG}}), Machine<int32_t>(-1), Machine<int32_t>(1), 0, -1},
        {"MSHORT numeric", Key(0, {{0, 2, KT_MSHORT}}), Machine<int16_t>(300), Machine<int16_t>(-300), 0, 1},
        {"DOUBLE numeric", Key(0, {{0, 8, KT_DOUBLE}}), Machine(-2.5), Machine(1.0), 0, -1},
        {"FLOAT NaN after numbers", Key(0, {{0, 4, KT_FLOAT}}), Machine(std::numeric_limits<float>::quiet_NaN()),
         Machine(1.0f), 0, 1},
        {"equal", Key(0, {{0, 4, KT_LONG}}), Bytes({0, 0, 0, 9}), Bytes({0, 0, 0, 9}), 0, 0},
    };
    for (const CompareCase& c : cases) {
        IndexFixture f(c.key);
        // The length to compare is state of the index, not an argument. With 2 of 4 bytes, ABCD
        // and ABXY come out equal because only AB is looked at.
        f.ix->compareLength = c.compareLength ? c.compareLength : f.ix->keylen;
        EXPECT_EQ(Sign(is_key_compare(f.ix, c.a.data(), c.b.data())), c.expected) << c.what;
        // Swapping the keys must flip the sign, which catches a comparison that is right in one
        // direction only.
        EXPECT_EQ(Sign(is_key_compare(f.ix, c.b.data(), c.a.data())), -c.expected) << c.what;
    }
}

TEST(IsamKeyCompare, MachineKindsBreakTiesSoTheOrderIsTotal) {
    IndexFixture zeros(Key(0, {{0, 8, KT_DOUBLE}}));
    // The two zeros are equal as numbers but differ in their sign bit. Which one sorts first is
    // left open; they must only differ, and consistently both ways.
    auto negative = Machine(-0.0), positive = Machine(0.0);
    int c = is_key_compare(zeros.ix, negative.data(), positive.data());
    EXPECT_NE(c, 0);
    EXPECT_EQ(Sign(is_key_compare(zeros.ix, positive.data(), negative.data())), -Sign(c));

    // A 4-byte part of a 2-byte kind: the leading 5s tie, so only the trailing 1 and 2 can tell
    // the keys apart.
    IndexFixture pairs(Key(0, {{0, 4, KT_MSHORT}}));
    std::vector<uint8_t> a = Machine<int16_t>(5), b = Machine<int16_t>(5);
    auto tail1 = Machine<int16_t>(1), tail2 = Machine<int16_t>(2);
    a.insert(a.end(), tail1.begin(), tail1.end());
    b.insert(b.end(), tail2.begin(), tail2.end());
    c = is_key_compare(pairs.ix, a.data(), b.data());
    EXPECT_NE(c, 0);
    EXPECT_EQ(Sign(is_key_compare(pairs.ix, b.data(), a.data())), -Sign(c));
}

TEST(IsamKeyBuild, StringPartStopsAtNulAndStoresPadding) {
    IndexFixture f(Key(0, {{2, 6, KT_STRING}, {0, 2, KT_INT}}));
    // The key follows the order of the parts, not of the record: the string from offset 2 comes
    // first, then 12 34. The bytes x, y, z after the NUL must not reach the key, or equal strings
    // could get different keys.
    uint8_t record[8] = {0x12, 0x34, 'A', 'B', 0, 'x', 'y', 'z'};
    uint8_t key[IsMaxKey];
    is_key_build(f.ix, key, record);
    EXPECT_EQ(std::vector<uint8_t>(key, key + 8), Bytes({'A', 'B', 0, 0, 0, 0, 0x12, 0x34}));
    uint8_t back[8] = {};
    // The filler proves that storing writes the whole part: a '#' left behind the string would
    // show that padding was skipped.
    std::memset(back, '#', sizeof back);
    is_key_store(f.ix, back, key);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 8), Bytes({0x12, 0x34, 'A', 'B', 0, 0, 0, 0}));
}

TEST(IsamKeyBuild, NullKeyNeedsEveryPartAtItsNullCharacter) {
    // The null character sits in the second byte of the part's type: '-' for the first part, and
    // NUL for the second, which names none.
    IndexFixture f(Key(KF_NULLKEY, {{0, 2, KT_CHAR | ('-' << 8)}, {2, 1, KT_CHAR}}));
    EXPECT_TRUE(is_key_null(f.ix, Bytes({'-', '-', 0}).data()));
    EXPECT_FALSE(is_key_null(f.ix, Bytes({'-', '+', 0}).data()));
    // Without KF_NULLKEY a key is not null, even when all its bytes are zero.
    IndexFixture plain(Key(0, {{0, 1, KT_CHAR}}));
    EXPECT_FALSE(is_key_null(plain.ix, Bytes({0}).data()));
}

struct CompressCase {
    const char* what;
    int flags;
    const char* previous;  // null = none
    std::string key;
    std::vector<uint8_t> stored;
};

TEST(IsamKeyCompress, WritesCountsAndTheBytesBetween) {
    // Each compression flag adds a count, lead before trail. ABXY after ABCD shares 2 bytes and
    // ends in 4 blanks, leaving X and Y. Bytes counted as lead are not counted again as trail, so
    // a repeated key gives 8 and 0.
    const CompressCase cases[] = {
        {"lead and trail", KF_LEADCOMP | KF_TRAILCOMP, "ABCD    ", "ABXY    ", Bytes({2, 4, 'X', 'Y'})},
        {"NUL padding keeps blanks", KF_LEADCOMP | KF_TRAILCOMP | KF_NULPAD, "ABCD    ", "ABXY    ",
         Bytes({2, 0, 'X', 'Y', ' ', ' ', ' ', ' '})},
        {"all pad", KF_TRAILCOMP, nullptr, "        ", Bytes({8})},
        {"trail stops at shared lead", KF_LEADCOMP | KF_TRAILCOMP, "AB      ", "AB      ", Bytes({8, 0})},
        {"repeat stores nothing", KF_DUPCOMP | KF_LEADCOMP, "ABCD    ", "ABCD    ", Bytes({})},
        {"no previous", KF_LEADCOMP, nullptr, "ABCDEFGH", Bytes({0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'})},
    };
    for (const CompressCase& c : cases) {
        // The two extra bytes leave room for both counts ahead of a key that does not shrink.
        uint8_t out[IsMaxKey + 2];
        int length = is_key_compress(out, reinterpret_cast<const uint8_t*>(c.previous),
                                     reinterpret_cast<const uint8_t*>(c.key.data()), c.flags, 8);
        EXPECT_EQ(std::vector<uint8_t>(out, out + length), c.stored) << c.what;
    }
}

// Lays keys out as compressed entries of one node and expands them back.
std::vector<std::string> RoundTrip(const std::vector<std::string>& keys, int flags) {
    // The first key sets the length for all, so the list must not be empty and its keys must be
    // equally long.
    int keylen = static_cast<int>(keys[0].size());
    std::vector<uint8_t> node(4096, 0);
    // Entries begin after the node's first two bytes; the expanding loop below must start at the
    // same place.
    int pos = 2;
    for (size_t i = 0; i < keys.size(); ++i) {
        const uint8_t* previous = i ? reinterpret_cast<const uint8_t*>(keys[i - 1].data()) : nullptr;
        int length = is_key_compress(node.data() + pos, previous, reinterpret_cast<const uint8_t*>(keys[i].data()),
                                     flags, keylen);
        // A repeat has no key bytes of its own to mark it. Here pos is still just past the
        // previous entry's 4-byte number, so pos - 4 is that number's high byte, whose top bit is
        // free because the numbers are small.
        if (length == 0) node[pos - 4] |= 0x80;  // the previous entry's repeat bit
        pos += length;
        is_put_be32(node.data() + pos, static_cast<uint32_t>(i + 1));
        pos += 4;
    }
    std::vector<std::string> back;
    // Kept across the loop, because a shared lead or a repeat is filled in from the key expanded
    // before it.
    uint8_t key[IsMaxKey] = {};
    for (int at = 2; at < pos;) {
        at = is_entry_expand(node.data(), pos, key, flags, keylen, 0, at);
        // A refused entry gives an empty list, which cannot equal the input, so the caller's
        // comparison fails.
        if (at < 0) return {};
        back.emplace_back(reinterpret_cast<char*>(key), keylen);
    }
    return back;
}

TEST(IsamKeyCompress, ExpandGivesBackEveryKey) {
    // Neighbours cover a shared lead, a repeat in the middle and at the end, a longer text, and no
    // shared lead at all.
    std::vector<std::string> keys = {"ABCD    ", "ABXY    ", "ABXY    ", "ABXYZ   ", "B       ", "B       "};
    for (int flags : {KF_LEADCOMP, KF_TRAILCOMP, KF_LEADCOMP | KF_TRAILCOMP, KF_DUPCOMP,
                      KF_DUPCOMP | KF_LEADCOMP | KF_TRAILCOMP, KF_DUPCOMP | KF_TRAILCOMP | KF_NULPAD})
        EXPECT_EQ(RoundTrip(keys, flags), keys) << flags;
}

TEST(IsamKeyCompress, LongBlankKeyStaysReadable) {
    // The first key has 128 trailing blanks and the second shares 128 bytes with it, a count that
    // sets a byte's top bit. The third has 127 trailing blanks, just below that.
    std::vector<std::string> keys = {std::string(128, ' '), std::string(128, ' '), "A" + std::string(127, ' ')};
    EXPECT_EQ(RoundTrip(keys, KF_LEADCOMP | KF_TRAILCOMP), keys);
    EXPECT_EQ(RoundTrip(keys, KF_DUPCOMP | KF_LEADCOMP | KF_TRAILCOMP), keys);
}

TEST(IsamKeyCompress, MalformedCountsAreRefused) {
    uint8_t key[8] = {};
    // After the two leading bytes come the counts and a 4-byte number. The first node's lead count
    // has its top bit set, which no count for an 8-byte key needs; the second claims 5 + 4 = 9
    // bytes of 8.
    const std::vector<uint8_t> bad[] = {Bytes({0, 0, 0x80, 0, 0, 0, 0, 1}), Bytes({0, 0, 5, 4, 0, 0, 0, 1})};
    for (const auto& node : bad)
        EXPECT_EQ(is_entry_expand(node.data(), static_cast<int>(node.size()), key, KF_LEADCOMP | KF_TRAILCOMP, 8, 0, 2),
                  -1);
}

TEST(IsamFieldHelpers, BigEndianAndTextFields) {
    uint8_t two[2] = {0xFF, 0xFF};
    EXPECT_EQ(is_get_be(two, 2), 65535u);
    // Reads as unsigned, although a KT_INT key part orders its first byte as signed; is_get_long
    // below does give back a negative value.
    EXPECT_EQ(is_get_int(two), 65535u);
    uint8_t four[4];
    is_put_long(-2, four);
    EXPECT_EQ(Bytes({four[0], four[1], four[2], four[3]}), Bytes({0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(is_get_long(four), -2);

    // The field holds no terminator: text is cut at 5 bytes or padded with blanks. Reading it back
    // drops the padding and adds a NUL, hence the 6 bytes of text.
    char field[5];
    is_put_text("ABCDEFG", field, 5);
    EXPECT_EQ(std::string(field, 5), "ABCDE");
    is_put_text("AB", field, 5);
    EXPECT_EQ(std::string(field, 5), "AB   ");
    char text[6];
    is_get_text(field, 5, text);
    EXPECT_STREQ(text, "AB");
    is_put_text("", field, 5);
    is_get_text(field, 5, text);
    EXPECT_STREQ(text, "");

    int16_t isNull = 0;
    uint8_t d[8];
    // With the null flag set, the 3.5 does not come back: the reader returns 0.0 and reports the
    // null through isNull, which starts at 0 so that the 1 must come from the call.
    is_put_double_null(3.5, d, 1);
    EXPECT_EQ(is_get_double_null(d, &isNull), 0.0);
    EXPECT_EQ(isNull, 1);
}

}  // namespace
