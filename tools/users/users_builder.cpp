#include "tools/users/users_builder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <map>
#include <sstream>
#include <vector>

#include "foundation/crypt.h"
#include "foundation/numeric_key.h"
#include "isam/isam.h"
#include "platform/runtime/files.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/text.h"
#include "records/io_isam.h"
#include "records/isam_call.h"
#include "records/record_files.h"
#include "tools/common/maker_files.h"

namespace users {

namespace {

// Numbers the user list can show: it carries each in 8 bits.
constexpr int32_t IdMin = 1;
constexpr int32_t IdMax = 255;

struct Group {
    int32_t id;
    std::string name;
    int line;
};

struct User {
    UserRecord record;
    int line;
};

// A word of a list line; a quoted one may hold blanks.
struct Word {
    std::string text;
    bool quoted = false;
};

constexpr const char* QuotingRule =
    "a name with blanks is written in double quotes, and a password follows only a quoted name: "
    "U 1 1 \"ANNE MARIE\", U 1 2 \"LUC\" SECRET";

// A user record's number fields a list may set, by the name the list gives them.
struct UserField {
    const char* name;
    int32_t UserRecord::*field;
};
constexpr UserField UserFields[] = {
    {"step", &UserRecord::Step},           {"first", &UserRecord::FirstStep},    {"question", &UserRecord::Question},
    {"total", &UserRecord::QuestionTotal}, {"base", &UserRecord::StepBase},      {"tries", &UserRecord::TriesLeft},
    {"state", &UserRecord::RunState},      {"score", &UserRecord::Score},        {"max", &UserRecord::MaxScore},
    {"maxstep", &UserRecord::MaxStep},     {"history", &UserRecord::HistoryTag}, {"retries", &UserRecord::Retries},
};

bool ParseId(const std::string& text, int32_t& id) {
    long long value = 0;
    if (!maker::ParseInteger(text, IdMin, IdMax, value)) return false;
    id = static_cast<int32_t>(value);
    return true;
}

// Quotes a word processor puts in place of the straight double quote, in UTF-8.
constexpr const char* TypographicQuotes[][2] = {
    {"\xE2\x80\x9C", "U+201C"}, {"\xE2\x80\x9D", "U+201D"}, {"\xE2\x80\x9E", "U+201E"},
    {"\xC2\xAB", "U+00AB"},     {"\xC2\xBB", "U+00BB"},
};

// Why an unquoted word begins or ends with a typographic quote, or empty.
std::string TypographicQuoteFault(const std::string& word) {
    for (const bool front : {true, false})
        for (const auto& [quote, code] : TypographicQuotes) {
            if (!(front ? word.starts_with(quote) : word.ends_with(quote))) continue;
            return std::string(quote) + " (" + code +
                   ") is a typographic quote, which quotes nothing here: write a name in straight double quotes, "
                   "\"ANNE MARIE\"";
        }
    return {};
}

// Splits a line into words: blanks separate them, a word in double quotes may hold blanks.
bool SplitWords(const std::string& line, std::vector<Word>& words, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string::npos) {
                error = "a quoted name has no closing quote";
                return false;
            }
            if (close + 1 < line.size() && !std::isspace(static_cast<unsigned char>(line[close + 1]))) {
                error = "a quoted name must end its word";
                return false;
            }
            words.push_back({line.substr(i + 1, close - i - 1), true});
            i = close + 1;
            continue;
        }
        size_t end = i;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
        words.push_back({line.substr(i, end - i), false});
        error = TypographicQuoteFault(words.back().text);
        if (!error.empty()) return false;
        i = end;
    }
    return true;
}

std::string FieldNames() {
    std::string names = "options, kind";
    for (const UserField& field : UserFields) names += std::string(", ") + field.name;
    return names;
}

// "name=value" of a user line into the record; the text of the failure, or empty. A word in
// the password's place that is no field may be a password with a '=', which none holds.
std::string ApplyUserField(const std::string& word, bool passwordPlace, UserRecord& user) {
    const size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const std::string text = word.substr(equals + 1);
    long long value = 0;
    if (name == "options" || name == "kind") {
        if (!maker::ParseInteger(text, INT16_MIN, INT16_MAX, value)) return name + "= needs a number";
        (name == "options" ? user.OptionsAllowed : user.QuestionKind) = static_cast<int16_t>(value);
        return {};
    }
    for (const UserField& field : UserFields) {
        if (name != field.name) continue;
        if (!maker::ParseInteger(text, INT32_MIN, INT32_MAX, value)) return name + "= needs a number";
        user.*field.field = static_cast<int32_t>(value);
        return {};
    }
    return "unknown field " + name + "= (the fields are " + FieldNames() + ")" +
           (passwordPlace ? "; and a password holds no =" : "");
}

// The blanks a name may not begin or end with, named.
constexpr struct {
    std::string_view bytes;
    const char* named;
} Blanks[] = {{" ", "a blank"}, {"\t", "a tab"}, {"\xC2\xA0", "a non-breaking space (U+00A0)"}};

// The blank at one end of a name, or null; `trimmed` loses every blank at that end.
const char* BlankAtEnd(std::string& trimmed, bool front) {
    const char* found = nullptr;
    for (bool again = true; again;) {
        again = false;
        for (const auto& blank : Blanks) {
            if (!(front ? trimmed.starts_with(blank.bytes) : trimmed.ends_with(blank.bytes))) continue;
            if (found == nullptr) found = blank.named;
            trimmed.erase(front ? 0 : trimmed.size() - blank.bytes.size(), blank.bytes.size());
            again = true;
        }
    }
    return found;
}

// A name of the list in the program's character set; the text of the failure, or empty.
std::string StoredName(const std::string& written, const char* what, std::string& name) {
    std::string reason;
    if (!maker::ToCp1252(written, name, reason)) return what + std::string(" name: ") + reason;
    std::string trimmed = written;
    const char* front = BlankAtEnd(trimmed, true);
    const char* back = BlankAtEnd(trimmed, false);
    if (trimmed.empty() && !written.empty())
        return std::string("empty ") + what + " name: \"" + written + "\" holds blanks only";
    if (front != nullptr || back != nullptr) {
        // The identity check compares what the trainee types, which keeps no blank at its ends.
        const bool user = std::string_view(what) == "user";
        return what + std::string(" name \"") + written + "\" " + (front ? "begins" : "ends") + " with " +
               (front ? front : back) + (user ? ", which the trainee cannot type to confirm his name" : "") +
               ": write \"" + trimmed + "\"";
    }
    if (name.empty()) return std::string("empty ") + what + " name";
    if (name.size() >= NameField) return what + std::string(" name longer than 23 characters");
    return {};
}

// Why the prompt could never give this password, or empty.
std::string PasswordFault(const std::string& password) {
    if (password.empty()) return "an empty password: leave it out for a user without one";
    if (password.size() >= PasswordField) return "password longer than 21 characters";
    for (char c : password)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return "a password is typed at the prompt: plain ASCII letters, digits and signs only";
    if (password.front() == ' ' || password.back() == ' ')
        return "a password cannot begin or end with a blank: the prompt drops them";
    return {};
}

std::string ParseUser(const std::vector<Word>& words, UserRecord& user) {
    user = BlankUserRecord();
    if (!ParseId(words[1].text, user.GroupId)) return "group number outside 1..255";
    if (!ParseId(words[2].text, user.UserId)) return "user number outside 1..255";
    const Word& name = words[3];
    std::string stored;
    if (std::string fault = StoredName(name.text, "user", stored); !fault.empty()) return fault;
    user.SetName(stored);
    size_t next = 4;
    if (next < words.size() && words[next].text.find('=') == std::string::npos) {
        // Unquoted, "ANNE MARIE" would silently become the user ANNE with the password MARIE.
        if (!name.quoted) return QuotingRule;
        std::string password = words[next++].text;
        if (std::string fault = PasswordFault(password); !fault.empty()) return fault;
        // The prompt upper-cases what the trainee types before it compares: stored in
        // capitals, "flame" is the password whichever way he types it.
        for (char& c : password) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string stored = PrepareScrambled(password, NumericKey);
        // The stored form is a NUL-terminated text: a 0 inside would cut it.
        if (stored.find('\0') != std::string::npos) return "password cannot be stored with this key";
        user.SetPassword(stored);
    }
    for (const size_t first = next; next < words.size(); ++next) {
        const std::string& word = words[next].text;
        if (word.find('=') == std::string::npos) return "expected name=value, not " + word;
        std::string error = ApplyUserField(word, next == first && first == 4 && name.quoted, user);
        if (!error.empty()) return error;
    }
    return {};
}

// Each group and user once, and every user in a group the list defines; the line at fault.
BuildResult CheckDefinitions(const std::vector<Group>& groups, const std::vector<User>& users) {
    BuildResult fault;
    const auto refuse = [&fault](int line, std::string error) {
        fault.line = line;
        fault.error = std::move(error);
        return fault;
    };
    std::map<int32_t, int> groupLines;
    for (const Group& group : groups) {
        const auto [found, added] = groupLines.emplace(group.id, group.line);
        if (!added)
            return refuse(group.line, "group " + std::to_string(group.id) + " is already defined on line " +
                                          std::to_string(found->second));
    }
    std::map<std::pair<int32_t, int32_t>, int> userLines;
    for (const User& entry : users) {
        const UserRecord& user = entry.record;
        const std::string who = "user " + std::to_string(user.UserId) + " of group " + std::to_string(user.GroupId) +
                                " (" + rt::Cp1252ToUtf8(user.NameText()) + ")";
        const auto [found, added] = userLines.emplace(std::make_pair(user.GroupId, user.UserId), entry.line);
        if (!added) return refuse(entry.line, who + " is already defined on line " + std::to_string(found->second));
        if (groupLines.count(user.GroupId) == 0)
            return refuse(entry.line,
                          who + ": no line \"G " + std::to_string(user.GroupId) + " name\" defines the group");
    }
    return fault;
}

BuildResult ParseList(std::string_view list, std::vector<Group>& groups, std::vector<User>& users) {
    BuildResult fault;
    std::istringstream lines{std::string(list)};
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        fault.line = number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::vector<Word> words;
        if (!SplitWords(line, words, fault.error)) return fault;
        if (words[0].text == "G" && words.size() == 3) {
            Group group{0, {}, number};
            if (!ParseId(words[1].text, group.id))
                fault.error = "group number outside 1..255";
            else
                fault.error = StoredName(words[2].text, "group", group.name);
            if (!fault.error.empty()) return fault;
            groups.push_back(group);
        } else if (words[0].text == "G" && words.size() > 3) {
            fault.error = "a group name with blanks is written in double quotes: G 1 \"TEAM A\"";
            return fault;
        } else if (words[0].text == "U" && words.size() >= 4) {
            User user{{}, number};
            fault.error = ParseUser(words, user.record);
            if (!fault.error.empty()) return fault;
            users.push_back(user);
        } else {
            fault.error = "expected G id name, or U group id name [password] [field=value ...]";
            return fault;
        }
    }
    if (groups.empty() && users.empty()) {
        fault.line = std::max(fault.line, 1);
        fault.error = "the list defines no group and no user, so there is nothing to build: the files already there "
                      "stay as they are";
        return fault;
    }
    return CheckDefinitions(groups, users);
}

// Builds one file under the name `part` and writes its records; the text of the failure,
// naming `base`, or empty.
template <class Records>
std::string WriteFile(const std::string& part, std::string_view base, int kind, int recordLength,
                      const Records& records) {
    rt::PathParts parts = rt::SplitPath(part);
    if (!parts.dir.empty()) rt::MakeFolders(parts.drive + parts.dir);
    ioIsam file;
    file.SetKey(kind);
    const auto failure = [&] { return file.ErrorText("%.*s", static_cast<int>(base.size()), base.data()); };
    if (file.Build(part, recordLength, ISM_INOUT | ISM_EXCLUSIVE) < 0) return failure();
    for (const auto& record : records) {
        if (iswrite(file.Handle, record.data()) < 0) return failure();
    }
    if (file.Close() < 0) return failure();
    return {};
}

// The lock file is made by every open and has no name of the file's to keep.
void RemoveLockFile(const std::string& part) { rt::FileDelete(part + ".lck"); }

// Also the pieces a build that failed midway leaves, which the erase may not find whole.
void RemoveFiles(const std::string& base) {
    iserase(base.c_str());
    for (const char* extension : {".idx", ".dat", ".jnl", ".lck"}) rt::FileDelete(base + extension);
}

// Both built files take the place of the old pair together: index and data of each, and
// the old files' journals go, since they describe the old records. Until every rename has
// succeeded the old files keep a second name and come back on a failure.
std::string PutInPlace(const std::vector<std::pair<std::string, std::string_view>>& builds) {
    std::vector<rt::FileMove> files;
    for (const auto& [part, base] : builds) {
        const std::string to(base);
        for (const char* extension : {".idx", ".dat"}) files.push_back({part + extension, to + extension});
        files.push_back({"", to + ".jnl"});
        // The build's own journal tells of nothing once its file is closed.
        rt::FileDelete(part + ".jnl");
    }
    std::string error;
    if (!maker::PutInPlace(files, error)) return error;
    for (const auto& build : builds) RemoveLockFile(build.first);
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

UserBytes MakeUserRecord(int32_t groupId, int32_t userId, std::string_view name, std::string_view storedPassword) {
    UserRecord user = BlankUserRecord();
    user.UserId = userId;
    user.GroupId = groupId;
    user.SetName(name);
    user.SetPassword(storedPassword);
    UserBytes record{};
    EncodeUserRecord(user, record);
    return record;
}

BuildResult CheckUserList(std::string_view list) {
    std::vector<Group> groups;
    std::vector<User> users;
    return ParseList(list, groups, users);
}

BuildResult BuildUserFiles(std::string_view list, std::string_view groupBase, std::string_view usersBase) {
    std::vector<Group> groups;
    std::vector<User> users;
    BuildResult result = ParseList(list, groups, users);
    if (!result.error.empty()) return result;

    std::vector<GroupBytes> groupRecords;
    for (const Group& g : groups) groupRecords.push_back(MakeGroupRecord(g.id, g.name));
    std::vector<UserBytes> userRecords;
    for (const User& user : users) {
        UserBytes record{};
        EncodeUserRecord(user.record, record);
        userRecords.push_back(record);
    }

    const std::string groupPart = std::string(groupBase) + ".part", usersPart = std::string(usersBase) + ".part";
    // Built under NAME.part and put in place of the old files once both are whole: a killed
    // run leaves no GROUP or USERS file cut short, and the next run builds its parts again.
    for (const std::string& part : {groupPart, usersPart}) RemoveFiles(part);
    result.error = WriteFile(groupPart, groupBase, SK_ID, GroupRecordLength, groupRecords);
    if (result.error.empty())
        result.error = WriteFile(usersPart, usersBase, SK_GROUP_ID, UserRecordLength, userRecords);
    if (result.error.empty()) result.error = PutInPlace({{groupPart, groupBase}, {usersPart, usersBase}});
    if (!result.error.empty()) {
        for (const std::string& part : {groupPart, usersPart}) RemoveFiles(part);
        return result;
    }
    result.ok = true;
    result.groups = static_cast<int>(groups.size());
    result.users = static_cast<int>(users.size());
    return result;
}

}  // namespace users
