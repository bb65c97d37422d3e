// Shared by the script and scene context harnesses: the sample product's catalogues,
// pictures, cursors, sounds and scripts copied into the program folder once, and a form with
// the main window's panel and background image that the engine is bound to.
#pragma once

#include <memory>

#include "engine/vte.h"
#include "platform/ui/form.h"

namespace orv_fuzz {

class SceneSetup {
public:
    SceneSetup();
    ~SceneSetup();
    SceneSetup(const SceneSetup&) = delete;
    SceneSetup& operator=(const SceneSetup&) = delete;

    // The one engine on the form, reset as the main window resets it for each question.
    TVTE& ResetEngine();
    // Timer ticks of 50 ms until the script ended or the limit is reached.
    void Ticks(TVTE& engine, int limit);

private:
    ui::TForm* form_ = nullptr;
    ui::TControl* panel_ = nullptr;
    ui::TImage* image_ = nullptr;
    std::unique_ptr<TVTE> engine_;
};

// The one set-up of a harness process.
SceneSetup& Scene();

}  // namespace orv_fuzz
