// Builds the GROUP and USERS ISAM files from a text list, one record a line:
//   G id name                                     a group
//   U group id name [password] [field=value ...]    a user, from the blank record
// A name with blanks is written in straight double quotes ("NIGHT SHIFT"), and neither begins
// nor ends with a blank. A password follows only a quoted name (U 1 2 "LUC" SECRET), so an
// unquoted "ANNE MARIE" is refused rather than read as a user ANNE with the password MARIE;
// it is given in clear, stored scrambled, and holds no '='. Names are UTF-8, stored in Windows-1252, the program's character set. Fields:
// options (non-zero: may open the options dialog), state, step, first, question, total,
// base, tries, score, max, maxstep, history, retries, kind. Each group and user is defined
// once, and every user's group by a G line. Empty lines and lines starting with '#' are
// skipped; a list of nothing else is refused.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "records/training_records.h"

namespace users {

// Field offsets of the two records, as the program reads them.
inline constexpr size_t GroupNameAt = offsetof(GroupRecord, Name);
inline constexpr size_t UserNameAt = offsetof(UserRecord, Name);
inline constexpr size_t UserPasswordAt = offsetof(UserRecord, Password);
inline constexpr size_t NameField = sizeof(UserRecord::Name);
inline constexpr size_t PasswordField = sizeof(UserRecord::Password);

using GroupBytes = std::array<uint8_t, GroupRecordSize>;
using UserBytes = std::array<uint8_t, UserRecordSize>;

// A blank record with the numbers and texts set; the password is given in stored form.
GroupBytes MakeGroupRecord(int32_t groupId, std::string_view name);
UserBytes MakeUserRecord(int32_t groupId, int32_t userId, std::string_view name, std::string_view storedPassword);

struct BuildResult {
    bool ok = false;
    // Line (from 1) of the list at fault; 0 when the files could not be written.
    int line = 0;
    std::string error;
    int groups = 0;
    int users = 0;
};

// The list's first fault, as BuildUserFiles would report it; error empty when it is good.
BuildResult CheckUserList(std::string_view list);

// Parses the whole list first; a refused list or a failed write leaves the old files as they
// were, and no NAME.part file stays.
BuildResult BuildUserFiles(std::string_view list, std::string_view groupBase, std::string_view usersBase);

}  // namespace users
