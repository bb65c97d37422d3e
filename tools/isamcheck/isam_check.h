// Checks that one ISAM file is sound: every node accounted for once, trees ordered and
// consistent, every live record in exactly the indexes it belongs to.
#pragma once

#include <string>

struct IsamCheckResult {
    bool sound = false;
    std::string verdict;  // one line
};

// name as isopen takes it, without extension.
IsamCheckResult IsamCheckFile(const std::string& name);
