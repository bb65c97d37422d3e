// A fresh copy of a product the build made, for a test to read or run: every file and
// folder of the built product's folder but the build's own files and the program.
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace orv_test {

inline void CopyBuiltProduct(const std::filesystem::path& product, const std::filesystem::path& target) {
    namespace fs = std::filesystem;
    const std::set<std::string> leftOut = {"CMakeFiles", "cmake_install.cmake", "CTestTestfile.cmake", "orvane"};
    for (const fs::directory_entry& entry : fs::directory_iterator(product)) {
        const std::string name = entry.path().filename().string();
        if (leftOut.count(name) != 0 || entry.path().extension() == ".a") continue;
        fs::copy(entry.path(), target / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}

}  // namespace orv_test
