/*
 * Rereads an INI file to explain where one key got its value. Each line is tested as the
 * configuration reader tests it; a line that fails is tested again with its hidden characters
 * removed, which finds near misses. Note then turns the outcome into one sentence.
 */
#include "foundation/ini_key_line.h"

#include <string_view>

#include "foundation/config.h"
#include "foundation/ini_file.h"
#include "foundation/logerr.h"
#include "foundation/name_table.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/text.h"

namespace {

// The line without what an editor may show as nothing: blanks, tabs, non-breaking spaces
// (cp1252 and UTF-8) and byte-order marks.
std::string WithoutHiddenCharacters(std::string_view line) {
    constexpr std::string_view Utf8NonBreakingSpace = "\xC2\xA0";
    std::string kept;
    for (size_t i = 0; i < line.size();) {
        const std::string_view rest = line.substr(i);
        // The multi-byte sequences are tested before single bytes: dropping only the \xA0 of a
        // UTF-8 non-breaking space would leave its \xC2 in the key.
        if (rest.starts_with(rt::Utf8ByteOrderMark)) {
            i += rt::Utf8ByteOrderMark.size();
        } else if (rest.starts_with(Utf8NonBreakingSpace)) {
            i += Utf8NonBreakingSpace.size();
        } else {
            const char c = line[i++];
            if (c != ' ' && c != '\t' && c != '\xA0') kept.push_back(c);
        }
    }
    return kept;
}

}  // namespace

IniKeyLine FindIniKeyLine(const std::string& path, int slot) {
    IniKeyLine found;
    found.path = path;
    found.slot = slot;
    const std::string_view key = NameTable[slot];
    // The test ApplyIniFile reads the line with, so that a line named here is one it read.
    const int read = ReadIniLines(path.c_str(), [&](int number, const std::string& line) {
        // No stop at the first match: a later line overwrites an earlier one, just as it does in
        // the configuration.
        if (Config::KeySlot(line.c_str()) == slot) {
            found.number = number;
            found.value = line.substr(key.size());
        } else if (found.unread.empty() && Config::KeySlot(WithoutHiddenCharacters(line).c_str()) == slot) {
            found.unread = path + ":" + std::to_string(number) + " is not read as " + std::string(key) +
                           ": a key must begin its line, with no blank or hidden character before it or its \"=\"";
        }
    });
    if (read == IniFileUnopened) found.unread = path + ": " + rt::SystemErrorLine(rt::GetLastError());
    if (read == IniFileUtf16) found.unread = TLogerr::Utf16Note(path);
    // A near miss does not matter once some line really sets the key, so number and unread are
    // never both filled.
    if (found.number > 0) found.unread.clear();
    return found;
}

std::string IniKeyLine::Note() const {
    const std::string key = NameTable[slot];
    if (number > 0) return path + ":" + std::to_string(number) + " sets " + key + " to \"" + value + "\"";
    if (!unread.empty()) return unread;
    return "no line of " + path + " sets " + key;
}
