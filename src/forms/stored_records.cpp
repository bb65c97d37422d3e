/*
 * Carries a user record as its encoded bytes and decodes them whenever the name is asked for.
 */
#include "forms/stored_records.h"

std::string StoredUser::Name() const { return std::string(DecodeUserRecord(Bytes).NameText()); }

StoredUser StoredUserOf(const UserRecord& record) {
    StoredUser user;
    EncodeUserRecord(record, user.Bytes);
    return user;
}

StoredUser BlankStoredUser() { return StoredUserOf(BlankUserRecord()); }
