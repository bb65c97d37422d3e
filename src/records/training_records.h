// The group record and the user (progress) record as the GROUP and USERS files store them,
// with their blank templates. Stored little-endian, byte for byte; every field sits at a fixed
// offset, and the reserved bytes are carried through unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

inline constexpr size_t GroupRecordSize = 96;
inline constexpr size_t UserRecordSize = 148;

// Run states of a progress record. Any other value counts as a run in progress.
inline constexpr int32_t RunNone = -1;
inline constexpr int32_t RunSetUp = 0;
inline constexpr int32_t RunInProgress = 1;

struct GroupRecord {
    int32_t RecordLength;
    int32_t GroupId;
    char Name[24];
    uint8_t Reserved[64];

    // The name up to its NUL, never past the field.
    std::string_view NameText() const;
    // Cut to 23 characters so the field stays NUL-terminated.
    void SetName(std::string_view name);
};

struct UserRecord {
    int32_t RecordLength;
    int32_t UserId;
    int32_t GroupId;
    char Name[24];
    int32_t Step;
    int32_t FirstStep;
    int32_t HistoryTag;
    int32_t Question;
    int32_t Retries;
    int32_t QuestionTotal;
    int32_t StepBase;
    int32_t TriesLeft;
    int32_t RunState;
    int32_t Score;
    int32_t MaxScore;
    int32_t Reserved80;
    int32_t QuestionStart;
    int16_t OptionsAllowed;
    char Password[22];
    int16_t QuestionKind;
    uint8_t Padding114[2];
    int32_t MaxStep;
    uint8_t Reserved120[28];

    std::string_view NameText() const;
    void SetName(std::string_view name);
    // The scrambled password up to its NUL; empty = no password.
    std::string_view PasswordText() const;
    // Cut to 21 characters so the field stays NUL-terminated.
    void SetPassword(std::string_view scrambled);
};

// The stored layout is this layout; encode and decode still go field by field, so the byte
// order on disk does not depend on the machine.
static_assert(sizeof(GroupRecord) == GroupRecordSize);
static_assert(offsetof(GroupRecord, RecordLength) == 0);
static_assert(offsetof(GroupRecord, GroupId) == 4);
static_assert(offsetof(GroupRecord, Name) == 8);
static_assert(offsetof(GroupRecord, Reserved) == 32);

static_assert(sizeof(UserRecord) == UserRecordSize);
static_assert(offsetof(UserRecord, RecordLength) == 0);
static_assert(offsetof(UserRecord, UserId) == 4);
static_assert(offsetof(UserRecord, GroupId) == 8);
static_assert(offsetof(UserRecord, Name) == 12);
static_assert(offsetof(UserRecord, Step) == 36);
static_assert(offsetof(UserRecord, FirstStep) == 40);
static_assert(offsetof(UserRecord, HistoryTag) == 44);
static_assert(offsetof(UserRecord, Question) == 48);
static_assert(offsetof(UserRecord, Retries) == 52);
static_assert(offsetof(UserRecord, QuestionTotal) == 56);
static_assert(offsetof(UserRecord, StepBase) == 60);
static_assert(offsetof(UserRecord, TriesLeft) == 64);
static_assert(offsetof(UserRecord, RunState) == 68);
static_assert(offsetof(UserRecord, Score) == 72);
static_assert(offsetof(UserRecord, MaxScore) == 76);
static_assert(offsetof(UserRecord, Reserved80) == 80);
static_assert(offsetof(UserRecord, QuestionStart) == 84);
static_assert(offsetof(UserRecord, OptionsAllowed) == 88);
static_assert(offsetof(UserRecord, Password) == 90);
static_assert(offsetof(UserRecord, QuestionKind) == 112);
static_assert(offsetof(UserRecord, Padding114) == 114);
static_assert(offsetof(UserRecord, MaxStep) == 116);
static_assert(offsetof(UserRecord, Reserved120) == 120);

// Copies taken whole before a lookup or a reset.
GroupRecord BlankGroupRecord();
UserRecord BlankUserRecord();

void EncodeGroupRecord(const GroupRecord& record, std::span<uint8_t, GroupRecordSize> bytes);
GroupRecord DecodeGroupRecord(std::span<const uint8_t, GroupRecordSize> bytes);
void EncodeUserRecord(const UserRecord& record, std::span<uint8_t, UserRecordSize> bytes);
UserRecord DecodeUserRecord(std::span<const uint8_t, UserRecordSize> bytes);
