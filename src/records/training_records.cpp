/*
 * Converts group and user records between their structs and fixed little-endian byte images of 96
 * and 148 bytes, and supplies blank records with their starting values. Encode and decode walk the
 * same fields in offset order, one writing and one reading through the small Put and Get helpers,
 * with offsetof giving each position. A field added to a struct therefore needs a line in both
 * functions. The text accessors work on the struct alone and keep names and passwords within their
 * fields.
 */
#include "records/training_records.h"

#include <cstring>

#include "platform/runtime/byte_order.h"

namespace {

// The result is a view into the record itself, so it holds only while the record lives and the
// field is unchanged. A field without a NUL gives its full size: 24 filled Name bytes come back as
// 24 characters.
std::string_view FieldText(const char* field, size_t size) { return std::string_view(field, strnlen(field, size)); }

// The text must not be a view of this same field, because the field is cleared before the copy.
void SetFieldText(char* field, size_t size, std::string_view text) {
    // One byte is kept for the NUL: in a 24-byte field 23 characters fit whole, and 30 are cut to
    // 23. A size of 0 is not allowed, as size - 1 would wrap round.
    const size_t n = text.size() < size ? text.size() : size - 1;
    // Clearing the whole field ends the text with a NUL and leaves no tail of a longer old text to
    // be stored with the record.
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), n);
}

// Text and reserved fields travel as they are, NUL or not.
template <class Byte, size_t N>
void PutBytes(std::span<uint8_t> bytes, size_t at, const Byte (&field)[N]) {
    // With one-byte elements N is also the byte count, and no byte order is involved.
    static_assert(sizeof(Byte) == 1);
    std::memcpy(bytes.data() + at, field, N);
}

// N comes from the field's declared type, so the copy fills exactly that field. No NUL is added,
// which is why the text readers also stop at the field size.
template <class Byte, size_t N>
void GetBytes(std::span<const uint8_t> bytes, size_t at, Byte (&field)[N]) {
    static_assert(sizeof(Byte) == 1);
    std::memcpy(field, bytes.data() + at, N);
}

// Signed fields go through their unsigned form, bit for bit.
void PutInt32(std::span<uint8_t> bytes, size_t at, int32_t value) {
    // A value of -1 is stored as FF FF FF FF. The span's length is not checked here, so the caller
    // must leave four bytes from at onward.
    rt::StoreLe32(bytes.data() + at, static_cast<uint32_t>(value));
}

int32_t GetInt32(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<int32_t>(rt::LoadLe32(bytes.data() + at));
}

// Writes two bytes only; a 32-bit store at OptionsAllowed, offset 88, would run into Password at
// 90.
void PutInt16(std::span<uint8_t> bytes, size_t at, int16_t value) {
    rt::StoreLe16(bytes.data() + at, static_cast<uint16_t>(value));
}

int16_t GetInt16(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<int16_t>(rt::LoadLe16(bytes.data() + at));
}

}  // namespace

std::string_view GroupRecord::NameText() const { return FieldText(Name, sizeof Name); }
void GroupRecord::SetName(std::string_view name) { SetFieldText(Name, sizeof Name, name); }

std::string_view UserRecord::NameText() const { return FieldText(Name, sizeof Name); }
void UserRecord::SetName(std::string_view name) { SetFieldText(Name, sizeof Name, name); }
std::string_view UserRecord::PasswordText() const { return FieldText(Password, sizeof Password); }
void UserRecord::SetPassword(std::string_view scrambled) { SetFieldText(Password, sizeof Password, scrambled); }

// Fields not set here are zero, so the name reads as empty text.
GroupRecord BlankGroupRecord() {
    GroupRecord record{};
    record.RecordLength = static_cast<int32_t>(GroupRecordSize);
    record.GroupId = 1;
    return record;
}

// The zeroed start makes name and password empty and the counters 0; only values that differ from
// zero, and the run state, need a line of their own.
UserRecord BlankUserRecord() {
    UserRecord record{};
    record.RecordLength = static_cast<int32_t>(UserRecordSize);
    record.UserId = 1;
    record.GroupId = 1;
    record.Step = 1;
    record.FirstStep = 1;
    record.HistoryTag = 1;
    record.TriesLeft = -1;
    record.RunState = RunSetUp;
    record.MaxStep = 1;
    return record;
}

// The buffer is not cleared first: the four fields cover bytes 0 to 95 without a gap, so old
// content is fully overwritten.
void EncodeGroupRecord(const GroupRecord& r, std::span<uint8_t, GroupRecordSize> bytes) {
    PutInt32(bytes, offsetof(GroupRecord, RecordLength), r.RecordLength);
    PutInt32(bytes, offsetof(GroupRecord, GroupId), r.GroupId);
    PutBytes(bytes, offsetof(GroupRecord, Name), r.Name);
    PutBytes(bytes, offsetof(GroupRecord, Reserved), r.Reserved);
}

// Values are taken as stored; RecordLength is copied like the other fields, not compared with 96.
GroupRecord DecodeGroupRecord(std::span<const uint8_t, GroupRecordSize> bytes) {
    GroupRecord r{};
    r.RecordLength = GetInt32(bytes, offsetof(GroupRecord, RecordLength));
    r.GroupId = GetInt32(bytes, offsetof(GroupRecord, GroupId));
    GetBytes(bytes, offsetof(GroupRecord, Name), r.Name);
    GetBytes(bytes, offsetof(GroupRecord, Reserved), r.Reserved);
    return r;
}

// As with the group record, the fields must cover the buffer, here bytes 0 to 147, because a field
// left out would keep whatever the caller's buffer held.
void EncodeUserRecord(const UserRecord& r, std::span<uint8_t, UserRecordSize> bytes) {
    PutInt32(bytes, offsetof(UserRecord, RecordLength), r.RecordLength);
    PutInt32(bytes, offsetof(UserRecord, UserId), r.UserId);
    PutInt32(bytes, offsetof(UserRecord, GroupId), r.GroupId);
    PutBytes(bytes, offsetof(UserRecord, Name), r.Name);
    PutInt32(bytes, offsetof(UserRecord, Step), r.Step);
    PutInt32(bytes, offsetof(UserRecord, FirstStep), r.FirstStep);
    PutInt32(bytes, offsetof(UserRecord, HistoryTag), r.HistoryTag);
    PutInt32(bytes, offsetof(UserRecord, Question), r.Question);
    PutInt32(bytes, offsetof(UserRecord, Retries), r.Retries);
    PutInt32(bytes, offsetof(UserRecord, QuestionTotal), r.QuestionTotal);
    PutInt32(bytes, offsetof(UserRecord, StepBase), r.StepBase);
    PutInt32(bytes, offsetof(UserRecord, TriesLeft), r.TriesLeft);
    PutInt32(bytes, offsetof(UserRecord, RunState), r.RunState);
    PutInt32(bytes, offsetof(UserRecord, Score), r.Score);
    PutInt32(bytes, offsetof(UserRecord, MaxScore), r.MaxScore);
    PutInt32(bytes, offsetof(UserRecord, Reserved80), r.Reserved80);
    PutInt32(bytes, offsetof(UserRecord, QuestionStart), r.QuestionStart);
    PutInt16(bytes, offsetof(UserRecord, OptionsAllowed), r.OptionsAllowed);
    PutBytes(bytes, offsetof(UserRecord, Password), r.Password);
    PutInt16(bytes, offsetof(UserRecord, QuestionKind), r.QuestionKind);
    // Bytes 114 and 115 are a declared field that brings MaxStep to offset 116, so they too
    // survive a decode and encode.
    PutBytes(bytes, offsetof(UserRecord, Padding114), r.Padding114);
    PutInt32(bytes, offsetof(UserRecord, MaxStep), r.MaxStep);
    PutBytes(bytes, offsetof(UserRecord, Reserved120), r.Reserved120);
}

// Mirrors EncodeUserRecord field for field; a width or offset that differed between the two would
// change records on a read and rewrite.
UserRecord DecodeUserRecord(std::span<const uint8_t, UserRecordSize> bytes) {
    UserRecord r{};
    r.RecordLength = GetInt32(bytes, offsetof(UserRecord, RecordLength));
    r.UserId = GetInt32(bytes, offsetof(UserRecord, UserId));
    r.GroupId = GetInt32(bytes, offsetof(UserRecord, GroupId));
    GetBytes(bytes, offsetof(UserRecord, Name), r.Name);
    r.Step = GetInt32(bytes, offsetof(UserRecord, Step));
    r.FirstStep = GetInt32(bytes, offsetof(UserRecord, FirstStep));
    r.HistoryTag = GetInt32(bytes, offsetof(UserRecord, HistoryTag));
    r.Question = GetInt32(bytes, offsetof(UserRecord, Question));
    r.Retries = GetInt32(bytes, offsetof(UserRecord, Retries));
    r.QuestionTotal = GetInt32(bytes, offsetof(UserRecord, QuestionTotal));
    r.StepBase = GetInt32(bytes, offsetof(UserRecord, StepBase));
    r.TriesLeft = GetInt32(bytes, offsetof(UserRecord, TriesLeft));
    r.RunState = GetInt32(bytes, offsetof(UserRecord, RunState));
    r.Score = GetInt32(bytes, offsetof(UserRecord, Score));
    r.MaxScore = GetInt32(bytes, offsetof(UserRecord, MaxScore));
    r.Reserved80 = GetInt32(bytes, offsetof(UserRecord, Reserved80));
    r.QuestionStart = GetInt32(bytes, offsetof(UserRecord, QuestionStart));
    r.OptionsAllowed = GetInt16(bytes, offsetof(UserRecord, OptionsAllowed));
    GetBytes(bytes, offsetof(UserRecord, Password), r.Password);
    r.QuestionKind = GetInt16(bytes, offsetof(UserRecord, QuestionKind));
    GetBytes(bytes, offsetof(UserRecord, Padding114), r.Padding114);
    r.MaxStep = GetInt32(bytes, offsetof(UserRecord, MaxStep));
    GetBytes(bytes, offsetof(UserRecord, Reserved120), r.Reserved120);
    return r;
}
