// The group and user records as the user list and its dialogs read them: the stored bytes
// of the GROUP and USERS files, with the few fields these forms need decoded on demand.
// The records are stored little-endian; texts are NUL-terminated within their fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "records/record_files.h"

// Group and user numbers the list's tag can carry (8 bits each, 0 never offered).
inline constexpr int32_t FirstListedNumber = 1;
inline constexpr int32_t LastListedNumber = 255;

struct StoredGroup {
    static constexpr size_t GroupIdAt = 4;
    static constexpr size_t NameAt = 8;
    static constexpr size_t NameField = 24;

    std::array<uint8_t, GROUP_RECORD_LENGTH> Bytes{};

    int32_t GroupId() const;
    void SetGroupId(int32_t group);
    std::string Name() const;
};

struct StoredUser {
    static constexpr size_t UserIdAt = 4;
    static constexpr size_t GroupIdAt = 8;
    static constexpr size_t NameAt = 12;
    static constexpr size_t NameField = 24;
    static constexpr size_t StepAt = 36;
    static constexpr size_t QuestionAt = 48;
    static constexpr size_t QuestionTotalAt = 56;
    static constexpr size_t RunStateAt = 68;
    static constexpr size_t OptionsAllowedAt = 88;
    static constexpr size_t PasswordAt = 90;
    static constexpr size_t PasswordField = 22;

    std::array<uint8_t, USER_RECORD_LENGTH> Bytes{};

    int32_t UserId() const;
    int32_t GroupId() const;
    void SetNumbers(int32_t group, int32_t user);
    std::string Name() const;
    int32_t Step() const;
    int32_t Question() const;
    int32_t QuestionTotal() const;
    int32_t RunState() const;
    bool OptionsAllowed() const;
    // The scrambled password; empty = no password.
    std::string Password() const;
};

// The blank records every lookup starts from: record length, number(s) 1, the user's
// step counters 1, no limit on tries, run set up.
StoredGroup BlankStoredGroup();
StoredUser BlankStoredUser();

// Both numbers fit the list's tag.
bool IsListedNumber(int32_t number);
