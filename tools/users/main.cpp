// orv-users LIST GROUP USERS: builds the GROUP and USERS files from a text list. A refused
// list is reported as "LIST:LINE: reason" and no file is left.
#include <cstdio>
#include <string>

#include "tools/common/maker_files.h"
#include "tools/users/users_builder.h"

namespace {

constexpr const char* Usage =
    "usage: orv-users LIST GROUP USERS\n"
    "LIST, one record a line ('#' starts a comment line):\n"
    "  G id name                                      a group (id 1..255)\n"
    "  U group id name [password] [field=value ...]   a user (id 1..255) of a G group\n"
    "A name with blanks goes in double quotes, and a password follows only a quoted\n"
    "name: U 1 2 \"JEAN DUPONT\" SECRET, U 1 3 \"LUC\" SECRET, U 1 4 ANNE options=1\n"
    "Names are UTF-8, stored in cp1252. A password is plain ASCII, stored in capitals\n"
    "as the prompt types it.\n"
    "Fields: options=1 (may open the options dialog), state, step, first, question,\n"
    "total, base, tries, score, max, maxstep, history, retries, kind.\n"
    "GROUP and USERS are the ISAM files' paths without extension. The formats: docs/authoring.md.\n";

}  // namespace

// Checks the whole list, then makes the folders, then builds. BuildUserFiles reads the list again
// for itself, so nothing but the text passes from the check to the build.
int main(int argc, char** argv) {
    if (argc != 4) return maker::ShowUsage(Usage, maker::AsksForHelp(argc, argv));
    std::string list;
    std::string error;
    if (!maker::ReadSource(argv[1], list, error)) return maker::Refuse("orv-users", error);
    // The result is the number of the line at fault, with 0 for none, so it can go straight into
    // the report.
    if (const int bad = maker::PrepareUtf8Source(list, error); bad != 0) return maker::RefuseLine(argv[1], bad, error);
    // A refused list makes no folder either.
    users::BuildResult result = users::CheckUserList(list);
    // The error text is tested here, not ok: the check does not set ok even for a good list, as
    // only a finished build does.
    if (result.error.empty()) {
        for (const char* base : {argv[2], argv[3]})
            if (!maker::MakeOutputFolder(base, error)) return maker::Refuse("orv-users", error);
        result = users::BuildUserFiles(list, argv[2], argv[3]);
    }
    if (!result.ok) {
        // A fault in the list carries its line. A failure while the files are written sets only
        // the text, so it is reported without one.
        if (result.line > 0) return maker::RefuseLine(argv[1], result.line, result.error);
        return maker::Refuse("orv-users", result.error);
    }
    std::printf("orv-users: %d groups, %d users\n", result.groups, result.users);
    return 0;
}
