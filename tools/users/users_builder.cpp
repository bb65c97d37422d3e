#include "tools/users/users_builder.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "foundation/crypt.h"
#include "foundation/numeric_key.h"
#include "isam/isam.h"
#include "platform/runtime/paths.h"
#include "records/io_isam.h"
#include "records/record_files.h"

namespace users {

namespace {

// Numbers the user list can show: it carries each in 8 bits.
constexpr int32_t ID_MIN = 1;
constexpr int32_t ID_MAX = 255;

struct Group {
    int32_t id;
    std::string name;
};
struct User {
    int32_t group;
    int32_t id;
    std::string name;
    std::string storedPassword;
};

bool ParseId(const std::string& text, int32_t& id) {
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < ID_MIN || value > ID_MAX) return false;
    id = static_cast<int32_t>(value);
    return true;
}

std::string ParseList(std::string_view list, std::vector<Group>& groups, std::vector<User>& users) {
    std::istringstream lines{std::string(list)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        const std::string where = "line " + std::to_string(number) + ": ";
        if (words.empty()) continue;
        if (words[0] == "G" && words.size() == 3) {
            Group group{0, words[2]};
            if (!ParseId(words[1], group.id)) return where + "group number outside 1..255";
            if (group.name.size() >= NAME_FIELD) return where + "group name longer than 23 characters";
            groups.push_back(group);
        } else if (words[0] == "U" && (words.size() == 4 || words.size() == 5)) {
            User user{0, 0, words[3], {}};
            if (!ParseId(words[1], user.group)) return where + "group number outside 1..255";
            if (!ParseId(words[2], user.id)) return where + "user number outside 1..255";
            if (user.name.size() >= NAME_FIELD) return where + "user name longer than 23 characters";
            if (words.size() == 5) {
                if (words[4].size() >= PASSWORD_FIELD) return where + "password longer than 21 characters";
                user.storedPassword = PrepareScrambled(words[4], NumericKey);
                // The stored form is a NUL-terminated text: a 0 inside would cut it.
                if (user.storedPassword.find('\0') != std::string::npos)
                    return where + "password cannot be stored with this key";
            }
            users.push_back(user);
        } else {
            return where + "expected \"G id name\" or \"U group id name [password]\"";
        }
    }
    return {};
}

// Builds one file and writes its records; the text of the failure, or empty.
template <class Records>
std::string WriteFile(std::string_view base, int kind, int recordLength, const Records& records) {
    rt::PathParts parts = rt::SplitPath(base);
    if (!parts.dir.empty()) rt::MakeFolders(parts.drive + parts.dir);
    ioIsam file;
    file.SetKey(kind);
    if (file.Build(base, recordLength, ISM_INOUT | ISM_EXCLUSIVE) < 0)
        return file.ErrorText("%.*s", static_cast<int>(base.size()), base.data());
    for (const auto& record : records) {
        if (iswrite(file.Handle, record.data()) < 0)
            return file.ErrorText("%.*s", static_cast<int>(base.size()), base.data());
    }
    if (file.Close() < 0) return file.ErrorText("%.*s", static_cast<int>(base.size()), base.data());
    return {};
}

}  // namespace

GroupBytes MakeGroupRecord(int32_t groupId, std::string_view name) {
    GroupRecord group = BlankGroupRecord();
    group.GroupId = groupId;
    group.SetName(name);
    GroupBytes record{};
    EncodeGroupRecord(group, record);
    return record;
}

UserBytes MakeUserRecord(int32_t groupId, int32_t userId, std::string_view name,
                         std::string_view storedPassword) {
    UserRecord user = BlankUserRecord();
    user.UserId = userId;
    user.GroupId = groupId;
    user.SetName(name);
    user.SetPassword(storedPassword);
    UserBytes record{};
    EncodeUserRecord(user, record);
    return record;
}

BuildResult BuildUserFiles(std::string_view list, std::string_view groupBase,
                           std::string_view usersBase) {
    BuildResult result;
    std::vector<Group> groups;
    std::vector<User> users;
    result.error = ParseList(list, groups, users);
    if (!result.error.empty()) return result;

    std::vector<GroupBytes> groupRecords;
    for (const Group& g : groups) groupRecords.push_back(MakeGroupRecord(g.id, g.name));
    std::vector<UserBytes> userRecords;
    for (const User& u : users) userRecords.push_back(MakeUserRecord(u.group, u.id, u.name, u.storedPassword));

    result.error = WriteFile(groupBase, SK_ID, GROUP_RECORD_LENGTH, groupRecords);
    if (result.error.empty()) result.error = WriteFile(usersBase, SK_GROUP_ID, USER_RECORD_LENGTH, userRecords);
    if (!result.error.empty()) {
        iserase(std::string(groupBase).c_str());
        iserase(std::string(usersBase).c_str());
        return result;
    }
    result.ok = true;
    result.groups = static_cast<int>(groups.size());
    result.users = static_cast<int>(users.size());
    return result;
}

}  // namespace users
