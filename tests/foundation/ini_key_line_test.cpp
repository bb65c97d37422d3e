/*
 * Checks the search that tells which line of an INI file sets a key, or which line only looks as
 * if it did. FindIniKeyLine gives the line number, counted from 1, or 0 when no line sets the key,
 * and Note puts the finding into words.
 */
#include "foundation/ini_key_line.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/config.h"
#include "foundation/program_folder_fixture.h"

namespace {

using IniKeyLines = ProgramFolderTest;

TEST_F(IniKeyLines, NameTheLineThatSetsAKeyOrTheOneThatLooksLikeIt) {
    struct Case {
        const char* what;
        std::string bytes;
        int number;
        std::string note;  // after "PATH"
    };
    // The last line that sets the key wins, and a near miss is named only when no line sets it.
    // Blanks and marks that an editor may hide count as near misses.
    const Case cases[] = {
        {"set, a later line wins", "; settings\nLanguage=FR\nlanguage=GB \n", 3, ":3 sets Language= to \"GB \""},
        {"set empty", "Language=\r\n", 1, ":1 sets Language= to \"\""},
        {"a blank before the key", "Unit=SI\n Language=GB\n", 0, ":2 is not read as Language="},
        {"a blank before its =", "Language =GB\n", 0, ":1 is not read as Language="},
        {"a second mark", "\xEF\xBB\xBF\xEF\xBB\xBFLanguage=GB\n", 0, ":1 is not read as Language="},
        {"a non-breaking space", "\xA0Language=GB\n", 0, ":1 is not read as Language="},
        {"a UTF-8 non-breaking space", "\xC2\xA0Language=GB\n", 0, ":1 is not read as Language="},
        {"UTF-16", std::string("\xFF\xFEL\0a\0n\0", 8), 0, ":1: UTF-16 text, which the program cannot read"},
        {"a read line wins over an unread one", " Language=FR\nLanguage=GB\n", 2, ":2 sets Language= to \"GB\""},
        {"nowhere", "; Language is set on the command line\nGaz=N2\n", 0, ""},
    };
    const std::string path = folder + "/orvane.INI";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("orvane.INI", c.bytes);
        const IniKeyLine found = FindIniKeyLine(path, CfgLanguage);
        EXPECT_EQ(found.number, c.number);
        const std::string note = found.Note();
        // An empty note marks the case with its own wording, compared whole; the others are
        // compared only as far as the expected text goes.
        if (c.note.empty())
            EXPECT_EQ(note, "no line of " + path + " sets Language=");
        else
            EXPECT_EQ(note.substr(0, path.size() + c.note.size()), path + c.note) << note;
    }
}

TEST_F(IniKeyLines, AFileThatCannotBeOpenedIsNamedWithTheSystemsReason) {
    const std::string path = folder + "/orvane.INI";
    // An unreadable file must not be reported as one that lacks the key.
    EXPECT_EQ(FindIniKeyLine(path, CfgLanguage).Note(), path + ": " + SystemCaption(rt::ERROR_FILE_NOT_FOUND));
}

}  // namespace
