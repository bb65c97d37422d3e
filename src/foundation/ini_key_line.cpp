#include "foundation/ini_key_line.h"

#include <strings.h>

#include <string_view>

#include "foundation/bfile.h"
#include "foundation/logerr.h"
#include "foundation/name_table.h"

namespace {

bool BeginsWithKey(std::string_view line, std::string_view key) {
    return line.size() >= key.size() && strncasecmp(line.data(), key.data(), key.size()) == 0;
}

// The line without what an editor may show as nothing: blanks, tabs, non-breaking spaces
// and byte-order marks.
std::string WithoutHiddenCharacters(std::string_view line) {
    std::string kept;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line.substr(i, 3) == "\xEF\xBB\xBF") {
            i += 2;
            continue;
        }
        const char c = line[i];
        if (c != ' ' && c != '\t' && c != '\xA0') kept.push_back(c);
    }
    return kept;
}

}  // namespace

IniKeyLine FindIniKeyLine(const std::string& path, int slot) {
    IniKeyLine found;
    found.path = path;
    found.slot = slot;
    TLogerr reader(path, IOF_KEEP, '\n');
    if (!reader.IsOpen) return found;
    const std::string_view key = NameTable[slot];
    if (reader.Utf16) {
        found.unread = path + ":1: " + TLogerr::Utf16Reason;
        return found;
    }
    std::string line;
    for (int number = 1; reader.ReadLine(line, 0); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (BeginsWithKey(line, key)) {
            found.number = number;
            found.value = line.substr(key.size());
        } else if (found.unread.empty() && BeginsWithKey(WithoutHiddenCharacters(line), key)) {
            found.unread = path + ":" + std::to_string(number) + " is not read as " + std::string(key) +
                           ": a key must begin its line, with no blank or hidden character before it or its \"=\"";
        }
    }
    if (found.number > 0) found.unread.clear();
    return found;
}

std::string IniKeyLine::Note() const {
    const std::string key = NameTable[slot];
    if (number > 0) return path + ":" + std::to_string(number) + " sets " + key + " to \"" + value + "\"";
    if (!unread.empty()) return unread;
    return "no line of " + path + " sets " + key;
}
