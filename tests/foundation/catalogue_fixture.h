// A temporary program folder for catalogue tests: catalogue files made by the writer (or
// byte by byte), system boxes recorded instead of shown, confinement rooted in the folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/paths.h"
#include "platform/ui/system_box.h"
#include "tools/msgc/msgc_writer.h"

// The key the tests write with: four digits that read differently from both ends.
inline constexpr int32_t TestKey = 1234;

class CatalogueTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orv_msg_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        std::filesystem::create_directories(root + "/prog");
        rt::SetProgramPath(root + "/prog/orvane.exe");
        rt::ResetAllowedRoots();
        ui::SetSystemBoxHook([this](const ui::SystemBoxCall& box) {
            boxes.push_back(box);
            return ui::IDOK;
        });
    }

    void TearDown() override {
        ui::SetSystemBoxHook(nullptr);
        rt::ResetAllowedRoots();
        std::filesystem::remove_all(root);
    }

    // Windows form of a path below the program folder.
    std::string Win(const std::string& relative) const {
        std::string path = "C:" + root + "/prog/" + relative;
        for (char& c : path)
            if (c == '/') c = '\\';
        return path;
    }

    std::string Host(const std::string& relative) const { return root + "/prog/" + relative; }

    std::string WriteBytes(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path path = Host(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return Win(relative);
    }

    std::string ReadBytes(const std::string& relative) const {
        std::ifstream in(Host(relative), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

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

    std::string root;  // host path; the program lives in root/prog
    std::vector<ui::SystemBoxCall> boxes;
};
