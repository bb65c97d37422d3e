/*
 * Moves group and user records between their structs and their stored bytes around keyed file
 * access. A read encodes the whole struct so that its ids stand where the key expects them,
 * positions the file on that key and reads into the same buffer. Decoding follows only when both
 * steps succeed, which is why a failed lookup leaves the caller's record alone.
 */
#include "records/record_access.h"

#include <array>

#include "isam/isam.h"
#include "records/io_isam.h"

namespace {

// Start on the whole key (length 0), then read the record it found.
template <size_t Size>
bool ReadEqual(ioIsam& file, int keyKind, std::array<uint8_t, Size>& bytes) {
    if (file.SetKey(keyKind) < 0) return false;
    if (file.Start(0, bytes.data(), ISR_EQUAL) < 0) return false;
    return file.Read(bytes.data(), ISR_EQUAL) >= 0;
}

}  // namespace

bool ReadGroupRecord(ioIsam& groupFile, GroupRecord& record) {
    std::array<uint8_t, GroupRecordSize> bytes{};
    EncodeGroupRecord(record, bytes);
    if (!ReadEqual(groupFile, SK_ID, bytes)) return false;
    record = DecodeGroupRecord(bytes);
    return true;
}

bool ReadUserRecord(ioIsam& userFile, UserRecord& record) {
    std::array<uint8_t, UserRecordSize> bytes{};
    EncodeUserRecord(record, bytes);
    if (!ReadEqual(userFile, SK_GROUP_ID, bytes)) return false;
    record = DecodeUserRecord(bytes);
    return true;
}

bool RewriteUserRecord(ioIsam& userFile, const UserRecord& record) {
    std::array<uint8_t, UserRecordSize> bytes{};
    EncodeUserRecord(record, bytes);
    return userFile.Rewrite(bytes.data()) >= 0;
}

bool OpenUserFileAt(ioIsam& userFile, const std::string& basePath) {
    // FullPath keeps its value after a close, so the handle must be tested as well.
    if (userFile.Handle >= 0 && userFile.FullPath == basePath) return true;
    userFile.SetKey(SK_GROUP_ID);
    return userFile.Open(basePath, ISM_INOUT, static_cast<int>(UserRecordSize)) >= 0;
}
