/*
 * Pins the byte layout of the group and user records, 96 and 148 bytes long, with integers
 * little-endian at fixed offsets. Records are encoded and compared byte by byte with a short list,
 * and patterned buffers are decoded and encoded again to see that nothing is lost. Text fields may
 * fill their bytes without a NUL when read, but keep room for one when set.
 */
#include "records/training_records.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

struct Expected {
    size_t offset;
    std::vector<uint8_t> bytes;
};

// Every byte not listed must be 0.
void ExpectBytes(std::span<const uint8_t> actual, const std::vector<Expected>& listed) {
    std::vector<uint8_t> expected(actual.size(), 0);
    // Offsets are not checked against the size here, so each listed entry has to end inside the
    // record.
    for (const Expected& e : listed) std::memcpy(&expected[e.offset], e.bytes.data(), e.bytes.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "byte " << i;
}

TEST(TrainingRecordsTest, BlankGroupRecordBytes) {
    std::array<uint8_t, GroupRecordSize> bytes;
    // The encoder has to write the zero bytes too; one it leaves alone would still hold 0xAA.
    bytes.fill(0xAA);
    EncodeGroupRecord(BlankGroupRecord(), bytes);
    ExpectBytes(bytes, {{0, {96, 0, 0, 0}}, {4, {1, 0, 0, 0}}});
}

TEST(TrainingRecordsTest, BlankUserRecordBytesAndRunStateZero) {
    const UserRecord blank = BlankUserRecord();
    // RunSetUp is 0, so the state's bytes at 68 need no entry below; RunNone is -1 and shows as
    // four 0xFF bytes in the filled record.
    EXPECT_EQ(blank.RunState, RunSetUp);
    std::array<uint8_t, UserRecordSize> bytes;
    bytes.fill(0xAA);
    EncodeUserRecord(blank, bytes);
    ExpectBytes(bytes, {{0, {148, 0, 0, 0}},
                        {4, {1, 0, 0, 0}},
                        {8, {1, 0, 0, 0}},
                        {36, {1, 0, 0, 0}},
                        {40, {1, 0, 0, 0}},
                        {44, {1, 0, 0, 0}},
                        {64, {0xFF, 0xFF, 0xFF, 0xFF}},
                        {116, {1, 0, 0, 0}}});
}

UserRecord FilledUserRecord() {
    UserRecord r = BlankUserRecord();
    r.UserId = 0x0A0B0C0D;
    r.GroupId = 7;
    r.SetName("Ann");
    r.Question = 3;
    r.QuestionTotal = 0x0201;
    r.RunState = RunNone;
    r.Score = 0x01020304;
    r.Reserved80 = 0x55667788;
    // 1700000000 is 0x6553F100, which is stored as 00 F1 53 65 at byte 84.
    r.QuestionStart = 1700000000;
    r.OptionsAllowed = 0x0102;
    r.SetPassword("xyz");
    r.QuestionKind = -2;
    r.Padding114[0] = 0x11;
    r.MaxStep = 2;
    // Index 27 is the last byte of the record, 120 + 27 = 147.
    r.Reserved120[27] = 0x99;
    return r;
}

TEST(TrainingRecordsTest, UserRecordFieldsLandLittleEndianAtTheirOffsets) {
    std::array<uint8_t, UserRecordSize> bytes{};
    EncodeUserRecord(FilledUserRecord(), bytes);
    ExpectBytes(bytes, {{0, {148, 0, 0, 0}},
                        {4, {0x0D, 0x0C, 0x0B, 0x0A}},
                        {8, {7, 0, 0, 0}},
                        {12, {'A', 'n', 'n'}},
                        {36, {1, 0, 0, 0}},
                        {40, {1, 0, 0, 0}},
                        {44, {1, 0, 0, 0}},
                        {48, {3, 0, 0, 0}},
                        {56, {0x01, 0x02, 0, 0}},
                        {64, {0xFF, 0xFF, 0xFF, 0xFF}},
                        {68, {0xFF, 0xFF, 0xFF, 0xFF}},
                        {72, {0x04, 0x03, 0x02, 0x01}},
                        {80, {0x88, 0x77, 0x66, 0x55}},
                        {84, {0x00, 0xF1, 0x53, 0x65}},
                        {88, {0x02, 0x01}},
                        {90, {'x', 'y', 'z'}},
                        {112, {0xFE, 0xFF}},
                        {114, {0x11}},
                        {116, {2, 0, 0, 0}},
                        {147, {0x99}}});
}

TEST(TrainingRecordsTest, RecordsRoundTripEveryByte) {
    std::array<uint8_t, UserRecordSize> user{};
    // 7 is odd, so the 148 values modulo 256 all differ and a dropped or swapped byte shows. The
    // size field gets 1, 8, 15 and 22 instead of 148, so decoding and encoding must carry it
    // through as it is.
    for (size_t i = 0; i < user.size(); ++i) user[i] = static_cast<uint8_t>(i * 7 + 1);
    std::array<uint8_t, UserRecordSize> userAgain{};
    EncodeUserRecord(DecodeUserRecord(user), userAgain);
    EXPECT_EQ(user, userAgain);

    std::array<uint8_t, GroupRecordSize> group{};
    for (size_t i = 0; i < group.size(); ++i) group[i] = static_cast<uint8_t>(255 - i);
    std::array<uint8_t, GroupRecordSize> groupAgain{};
    EncodeGroupRecord(DecodeGroupRecord(group), groupAgain);
    EXPECT_EQ(group, groupAgain);
}

TEST(TrainingRecordsTest, TextFieldsStayInsideTheirBytes) {
    // A stored name that fills its field without a NUL must not read into the next field.
    std::array<uint8_t, UserRecordSize> bytes{};
    EncodeUserRecord(BlankUserRecord(), bytes);
    // The name fills bytes 12 to 35 and the password bytes 90 to 111.
    std::memset(&bytes[12], 'N', 24);
    std::memset(&bytes[90], 'P', 22);
    const UserRecord stored = DecodeUserRecord(bytes);
    EXPECT_EQ(stored.NameText(), std::string(24, 'N'));
    EXPECT_EQ(stored.PasswordText(), std::string(22, 'P'));

    UserRecord user = BlankUserRecord();
    // 30 characters are cut to 23 in the 24-byte name and to 21 in the 22-byte password, which
    // leaves the last byte for a NUL.
    user.SetName(std::string(30, 'a'));
    user.SetPassword(std::string(30, 'b'));
    EXPECT_EQ(user.NameText(), std::string(23, 'a'));
    EXPECT_EQ(user.PasswordText(), std::string(21, 'b'));
    EXPECT_EQ(user.Step, 1) << "the name must not spill into the step";

    GroupRecord group = BlankGroupRecord();
    group.SetName("Maintenance");
    EXPECT_EQ(group.NameText(), "Maintenance");
    group.SetName("");
    EXPECT_EQ(group.NameText(), "");
}

}  // namespace
