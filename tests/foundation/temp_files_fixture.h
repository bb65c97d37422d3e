// A temporary folder for file tests, with Windows-form names for the program code and host
// paths for checking what landed on disk.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempFilesTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orv_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        host = pattern;
    }

    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(host, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(host, ignored);
    }

    // "C:\tmp\orv_files_...\<relative>" with backslashes.
    std::string Win(const std::string& relative) const {
        std::string path = "C:" + host + "/" + relative;
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    }

    std::string Host(const std::string& relative) const { return host + "/" + relative; }

    void WriteFile(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path path = Host(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string ReadFile(const std::string& relative) const {
        std::ifstream in(Host(relative), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    bool Exists(const std::string& relative) const { return std::filesystem::exists(Host(relative)); }

    std::string host;
};
