// orv-users LIST GROUP USERS: builds the GROUP and USERS files from a text list.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/users/users_builder.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: orv-users LIST GROUP USERS\n");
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
