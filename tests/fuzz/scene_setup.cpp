/*
 * Builds one form for the engine to play scenes on and keeps it for the whole process, so an input
 * costs only a reset. Scene() makes the set-up on first use; a harness then calls ResetEngine,
 * opens a script on the engine it returns and steps it with Ticks.
 */
#include "scene_setup.h"

#include <filesystem>

#include "engine/sprite.h"
#include "foundation/config.h"
#include "foundation/msg_box.h"
#include "foundation/options.h"
#include "fuzz_support.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/image.h"
#include "platform/ui/panel.h"
#include "platform/ui/timer.h"

namespace orv_fuzz {

namespace {

void CopySampleProduct() {
    namespace fs = std::filesystem;
    for (const char* folder : {"MSG", "BMP", "CURSORS", "SND", "LDE"}) {
        // With an error code passed, the copy reports failure there instead of throwing, so a
        // folder that fails does not stop the others.
        std::error_code ignored;
        fs::copy(fs::path(ORV_FUZZ_SAMPLE_DIR) / folder, fs::path(ProgramFolder()) / folder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing, ignored);
    }
}

}  // namespace

SceneSetup::SceneSetup() {
    EnsureApplication();
    CopySampleProduct();
    AppConfig.Clear();
    AppConfig.Set(CfgLanguage, "GB");
    OptionFlags = 0;
    WinBox = ui::NewForm<TWinBox>(nullptr);
    form_ = new ui::TForm(ui::Application);
    form_->SetBounds(0, 0, 400, 300);
    auto* panel = new ui::TPanel(form_);
    panel->SetBounds(5, 240, 390, 50);
    panel->SetParent(form_);
    panel_ = panel;
    image_ = new ui::TImage(form_);
    image_->SetBounds(0, 0, 320, 240);
    image_->SetParent(form_);
}

SceneSetup::~SceneSetup() {
    // The engine was bound to the form's controls, so it goes before the form is freed.
    engine_.reset();
    form_->Free();
    WinBox->Free();
    WinBox = nullptr;
}

TVTE& SceneSetup::ResetEngine() {
    if (!engine_) {
        engine_ = std::make_unique<TVTE>();
        engine_->SetControls(form_, panel_, image_, nullptr);
    }
    engine_->Reset();
    ui::Application->ProcessMessages();
    return *engine_;
}

void SceneSetup::Ticks(TVTE& engine, int limit) {
    for (int i = 0; i < limit && engine.Ended == 0; ++i) ui::AdvanceTimers(50);
}

SceneSetup& Scene() {
    // Held by pointer and not deleted, so the destructor does not run at process exit.
    static SceneSetup* setup = new SceneSetup;
    return *setup;
}

}  // namespace orv_fuzz
