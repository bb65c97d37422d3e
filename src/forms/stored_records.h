// A user record in its stored bytes, as the identity confirmation takes it. The layout is the
// records layer's; this only carries a record to that dialog.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "records/training_records.h"

struct StoredUser {
    static constexpr size_t NameAt = offsetof(UserRecord, Name);
    static constexpr size_t NameField = sizeof(UserRecord::Name);

    std::array<uint8_t, UserRecordSize> Bytes{};

    std::string Name() const;
};

StoredUser StoredUserOf(const UserRecord& record);
StoredUser BlankStoredUser();
