// A temporary folder that holds the program (so its INI file and '?' drive resolve there),
// a recorder of system boxes, and AppConfig emptied before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/paths.h"
#include "platform/ui/system_box.h"

// The caption SystemErrorBox shows for a code: the system's text without its line break.
inline std::string SystemCaption(uint32_t code) {
    std::string text = rt::SystemErrorText(code);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

class ProgramFolderTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orv_cfg_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        rt::SetProgramPath(folder + "/orvane.exe");
        ui::SetSystemBoxHook([this](const ui::SystemBoxCall& box) {
            boxes.push_back(box);
            return ui::IDOK;
        });
        AppConfig.Clear();
    }

    void TearDown() override {
        AppConfig.Clear();
        ui::SetSystemBoxHook(nullptr);
        std::filesystem::remove_all(folder);
    }

    // Writes the bytes as they stand (no line-end translation).
    void WriteFile(const std::string& relative, const std::string& bytes) {
        const std::filesystem::path path = std::filesystem::path(folder) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string folder;  // host path
    std::vector<ui::SystemBoxCall> boxes;
};
