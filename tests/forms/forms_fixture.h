// A program folder of its own for the dialog tests: the program and its working folder in a
// temporary folder, catalogues made by the writer, system boxes recorded, AppConfig and the
// option bits emptied, a COMMON catalogue loaded as the main window would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/config.h"
#include "foundation/messages.h"
#include "foundation/numeric_key.h"
#include "foundation/options.h"
#include "platform/runtime/paths.h"
#include "platform/ui/system_box.h"
#include "platform/ui/ui_test_support.h"
#include "support/program_folder_scope.h"
#include "support/temp_folder.h"
#include "tools/msgc/msgc_writer.h"

class FormsTest : public testing::Test {
protected:
    void SetUp() override {
        ui::test::EnsureTestApplication();
        programFolder.emplace(folder.Host(), [this](const ui::SystemBoxCall& box) {
            boxes.push_back(box);
            return ui::IDOK;
        });
        ASSERT_TRUE(programFolder->Entered());
        rt::ResetAllowedRoots();
        AppConfig.Set(CfgLanguage, "GB");
        OptionFlags = 0;
        ui::Application->SetTitle("Orvane Trainer");
    }

    void TearDown() override {
        CommonMessages = nullptr;
        common.reset();
        rt::ResetAllowedRoots();
        programFolder.reset();
    }

    // Texts numbered from 0; those not given are "#<n>".
    static std::vector<std::string> Texts(size_t count, std::vector<std::pair<size_t, std::string>> given) {
        std::vector<std::string> texts;
        for (size_t n = 0; n < count; ++n) texts.push_back("#" + std::to_string(n));
        for (auto& [n, text] : given) texts[n] = std::move(text);
        return texts;
    }

    void WriteCatalogue(const std::string& relative, std::vector<std::string> texts,
                        std::optional<std::vector<std::string>> formats = std::nullopt, uint32_t modulus = NumericKey) {
        msgc::CatalogueSpec spec;
        spec.texts = std::move(texts);
        spec.formats = std::move(formats);
        spec.modulus = modulus;
        folder.Write(relative, msgc::BuildCatalogue(spec));
    }

    // Loads "MSG\GB\COMMON.MSG" (made or not) as the program's COMMON catalogue.
    void LoadCommon() {
        common = std::make_unique<TMessages>("MSG\\GB\\COMMON.MSG", NumericKey);
        CommonMessages = common.get();
    }

    orv_test::TempFolder folder;
    std::optional<orv_test::ProgramFolderScope> programFolder;
    std::vector<ui::SystemBoxCall> boxes;
    std::unique_ptr<TMessages> common;
};
