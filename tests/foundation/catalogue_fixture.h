// A temporary program folder for catalogue tests: catalogue files made by the writer (or
// byte by byte), system boxes recorded instead of shown, confinement rooted in the folder.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/paths.h"
#include "platform/ui/system_box.h"
#include "platform/ui/system_box_recorder.h"
#include "support/temp_folder.h"
#include "tools/msgc/msgc_writer.h"

// The key the tests write with: four digits that read differently from both ends.
inline constexpr int32_t TestKey = 1234;

class CatalogueTest : public testing::Test {
protected:
    void SetUp() override {
        root = temp.Host();
        ASSERT_FALSE(root.empty());
        temp.MakeDirs("prog");
        rt::SetProgramPath(root + "/prog/orvane.exe");
        rt::ResetAllowedRoots();
    }

    void TearDown() override { rt::ResetAllowedRoots(); }

    // Windows form of a path below the program folder.
    std::string Win(const std::string& relative) const { return temp.Win("prog/" + relative); }
    std::string Host(const std::string& relative) const { return temp.Host("prog/" + relative); }

    // Returns the Windows form of the file written.
    std::string WriteBytes(const std::string& relative, const std::string& bytes) const {
        temp.Write("prog/" + relative, bytes);
        return Win(relative);
    }

    std::string ReadBytes(const std::string& relative) const { return temp.Read("prog/" + relative); }

    static msgc::CatalogueSpec Spec(std::vector<std::string> texts, int32_t key = TestKey) {
        msgc::CatalogueSpec spec;
        spec.texts = std::move(texts);
        spec.key = key;
        spec.headerKey = key;
        spec.modulus = TestKey;
        return spec;
    }

    std::string WriteCatalogue(const std::string& relative, const msgc::CatalogueSpec& spec) const {
        return WriteBytes(relative, msgc::BuildCatalogue(spec));
    }

    std::string WriteCatalogue(const std::string& relative, std::vector<std::string> texts) const {
        return WriteCatalogue(relative, Spec(std::move(texts)));
    }

    orv_test::TempFolder temp;
    std::string root;  // host path; the program lives in root/prog
    ui::test::SystemBoxRecorder boxRecorder;
    std::vector<ui::SystemBoxCall>& boxes = boxRecorder.calls;
};
