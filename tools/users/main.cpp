// orv-users LIST GROUP USERS: builds the GROUP and USERS files from a text list.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/users/users_builder.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: orv-users LIST GROUP USERS\n"
                             "LIST, one record a line ('#' starts a comment line):\n"
                             "  G id name                                      a group (id 1..255)\n"
                             "  U group id name [password] [field=value ...]   a user (id 1..255)\n"
                             "A name with blanks goes in double quotes: U 1 2 \"JEAN DUPONT\" SECRET\n"
                             "Fields: options=1 (may open the options dialog), state, step, first, question,\n"
                             "total, base, tries, score, max, maxstep, history, retries, kind.\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "orv-users: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream list;
    list << in.rdbuf();
    users::BuildResult result = users::BuildUserFiles(list.str(), argv[2], argv[3]);
    if (!result.ok) {
        std::fprintf(stderr, "orv-users: %s\n", result.error.c_str());
        return 1;
    }
    std::printf("orv-users: %d groups, %d users\n", result.groups, result.users);
    return 0;
}
