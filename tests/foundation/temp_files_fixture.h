// A temporary folder for file tests, with Windows-form names for the program code and host
// paths for checking what landed on disk.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/temp_folder.h"

class TempFilesTest : public testing::Test {
protected:
    void SetUp() override {
        host = temp.Host();
        ASSERT_FALSE(host.empty());
    }

    // "C:\tmp\orv-test-...\<relative>" with backslashes.
    std::string Win(const std::string& relative) const { return temp.Win(relative); }
    std::string Host(const std::string& relative) const { return temp.Host(relative); }
    void WriteFile(const std::string& relative, const std::string& bytes) const { temp.Write(relative, bytes); }
    std::string ReadFile(const std::string& relative) const { return temp.Read(relative); }
    bool Exists(const std::string& relative) const { return temp.Exists(relative); }

    orv_test::TempFolder temp;
    std::string host;
};
