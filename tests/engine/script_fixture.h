// Shared by the interpreter tests: the scene fixture with a product folder for scripts
// assembled from text, a VTE catalogue whose texts show their arguments, and the program's
// message box answered by a recording hook.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene_fixture.h"
#include "engine/scene_messages.h"
#include "engine/script_run.h"
#include "foundation/msg_box.h"
#include "foundation/numeric_key.h"
#include "foundation/product.h"
#include "foundation/string_helpers.h"
#include "platform/ui/label.h"
#include "platform/ui/timer.h"
#include "tools/lde/lde_assembler.h"
#include "tools/msgc/msgc_writer.h"

namespace script_test {

// One box the program's message box showed.
struct ShownBox {
    std::string text;
    std::string caption;
    bool timerRunning = false;
};

class ScriptTest : public scene_test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        AppConfig.Set(CfgLanguage, "GB");
        WriteCatalogue("MSG/GB/VTE.MSG",
                       {"", "no script %1", "no picture %1", "no tag %1", "opcode %1/%2/%3/%4",
                        "duplicate %1/%2/%3/%4/%5", "missing %1/%2/%3/%4", "too many %1/%2/%3/%4", "Scene error"});
        AppendCopy(product_.Directory, "PROD");
        AppProduct = &product_;
        WinBox = ui::NewForm<TWinBox>(nullptr);
        ui::SetModalHook([this](ui::TForm& form) {
            ShownBox box{WinBox->Label->Caption(), form.Caption(), engine_ && engine_->Timer->Enabled()};
            shown_.push_back(box);
            if (onBox_) onBox_();
            form.SetModalResult(answer_);
        });
    }

    void TearDown() override {
        ui::SetModalHook(nullptr);
        engine_.reset();
        if (WinBox != nullptr) WinBox->Free();
        WinBox = nullptr;
        AppProduct = nullptr;
        SceneTest::TearDown();
    }

    void WriteCatalogue(const std::string& relative, std::vector<std::string> texts) {
        msgc::CatalogueSpec spec;
        spec.texts = std::move(texts);
        WriteFile(relative, msgc::BuildCatalogue(spec));
    }

    void WriteFile(const std::string& relative, const std::string& bytes) { temp_.Write(relative, bytes); }

    // Assembles the source into the product's script folder.
    void WriteScript(const std::string& name, const std::string& source) {
        const lde::AssembleResult result = lde::Assemble(source);
        ASSERT_TRUE(result.Ok) << name << " line " << result.ErrorLine << ": " << result.Error;
        WriteFile("PROD/LDE/" + name, std::string(result.Bytes.begin(), result.Bytes.end()));
    }

    void WritePlainPicture(const std::string& name, int width, int height, scene_test::Colour colour) {
        WritePicture("BMP/" + name + ".BMP", width, height, [colour](int, int) { return colour; });
    }

    // Engine made, script opened.
    TVTE& Run(const std::string& name, const std::string& source) {
        WriteScript(name, source);
        TVTE& engine = engine_ ? *engine_ : MakeEngine();
        engine.Open(name.c_str(), -1);
        return engine;
    }

    // Timer ticks of the engine's interval (50 ms unless a script changed it).
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) ui::AdvanceTimers(50);
    }

    // Runs until the script has ended or the tick limit is reached.
    void RunToEnd(int limit = 200) {
        for (int i = 0; i < limit && engine_->Ended == 0; ++i) Ticks(1);
    }

    std::vector<std::string> Frame(int depth = 0) const { return engine_->Frames[depth]; }

    int SceneDone() const { return form_->Count(WM_SCENEDONE); }

    Product product_;
    std::vector<ShownBox> shown_;
    std::function<void()> onBox_;
    int answer_ = ui::mrOk;
};

}  // namespace script_test
