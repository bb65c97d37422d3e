// A temporary folder that holds the program (so its INI file and '?' drive resolve there),
// a recorder of system boxes, and AppConfig emptied before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/config.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/paths.h"
#include "platform/ui/system_box.h"
#include "platform/ui/system_box_recorder.h"
#include "support/temp_folder.h"

// The caption SystemErrorBox shows for a code: the system's text without its line break.
inline std::string SystemCaption(uint32_t code) {
    std::string text = rt::SystemErrorText(code);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

class ProgramFolderTest : public testing::Test {
protected:
    void SetUp() override {
        folder = temp.Host();
        ASSERT_FALSE(folder.empty());
        rt::SetProgramPath(folder + "/orvane.exe");
        AppConfig.Clear();
    }

    void TearDown() override { AppConfig.Clear(); }

    // Writes the bytes as they stand (no line-end translation).
    void WriteFile(const std::string& relative, const std::string& bytes) { temp.Write(relative, bytes); }

    orv_test::TempFolder temp;
    std::string folder;  // host path
    ui::test::SystemBoxRecorder boxRecorder;
    std::vector<ui::SystemBoxCall>& boxes = boxRecorder.calls;
};
