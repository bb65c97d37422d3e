#include "forms/stored_records.h"

#include <cstring>
#include <span>

namespace {

constexpr size_t RecordLengthAt = 0;
constexpr size_t FirstStepAt = 40;
constexpr size_t HistoryTagAt = 44;
constexpr size_t TriesLeftAt = 64;
constexpr size_t MaxStepAt = 116;

int32_t GetInt32(std::span<const uint8_t> bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return static_cast<int32_t>(v);
}

void PutInt32(std::span<uint8_t> bytes, size_t at, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A field that lacks its NUL ends with the field.
std::string FieldText(std::span<const uint8_t> bytes, size_t at, size_t field) {
    const auto* start = reinterpret_cast<const char*>(bytes.data() + at);
    return std::string(start, strnlen(start, field));
}

}  // namespace

static_assert(StoredGroup::NameAt + StoredGroup::NameField <= GROUP_RECORD_LENGTH);
static_assert(StoredUser::PasswordAt + StoredUser::PasswordField <= USER_RECORD_LENGTH);
static_assert(MaxStepAt + 4 <= USER_RECORD_LENGTH);

int32_t StoredGroup::GroupId() const { return GetInt32(Bytes, GroupIdAt); }
void StoredGroup::SetGroupId(int32_t group) { PutInt32(Bytes, GroupIdAt, group); }
std::string StoredGroup::Name() const { return FieldText(Bytes, NameAt, NameField); }

int32_t StoredUser::UserId() const { return GetInt32(Bytes, UserIdAt); }
int32_t StoredUser::GroupId() const { return GetInt32(Bytes, GroupIdAt); }

void StoredUser::SetNumbers(int32_t group, int32_t user) {
    PutInt32(Bytes, GroupIdAt, group);
    PutInt32(Bytes, UserIdAt, user);
}

std::string StoredUser::Name() const { return FieldText(Bytes, NameAt, NameField); }
int32_t StoredUser::Step() const { return GetInt32(Bytes, StepAt); }
int32_t StoredUser::Question() const { return GetInt32(Bytes, QuestionAt); }
int32_t StoredUser::QuestionTotal() const { return GetInt32(Bytes, QuestionTotalAt); }
int32_t StoredUser::RunState() const { return GetInt32(Bytes, RunStateAt); }

bool StoredUser::OptionsAllowed() const {
    return (Bytes[OptionsAllowedAt] | Bytes[OptionsAllowedAt + 1]) != 0;
}

std::string StoredUser::Password() const { return FieldText(Bytes, PasswordAt, PasswordField); }

StoredGroup BlankStoredGroup() {
    StoredGroup group;
    PutInt32(group.Bytes, RecordLengthAt, GROUP_RECORD_LENGTH);
    group.SetGroupId(1);
    return group;
}

StoredUser BlankStoredUser() {
    StoredUser user;
    PutInt32(user.Bytes, RecordLengthAt, USER_RECORD_LENGTH);
    user.SetNumbers(1, 1);
    PutInt32(user.Bytes, StoredUser::StepAt, 1);
    PutInt32(user.Bytes, FirstStepAt, 1);
    PutInt32(user.Bytes, HistoryTagAt, 1);
    PutInt32(user.Bytes, TriesLeftAt, -1);
    PutInt32(user.Bytes, StoredUser::RunStateAt, 0);
    PutInt32(user.Bytes, MaxStepAt, 1);
    return user;
}

bool IsListedNumber(int32_t number) { return number >= FirstListedNumber && number <= LastListedNumber; }
