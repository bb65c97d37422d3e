/*
 * Gives the harnesses a temporary program folder and, when asked, an application that needs no
 * display or user. Both are built once through function-local statics, and the file functions ask
 * for the folder themselves, so they may be called first.
 */
#include "fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/media/wave_sound.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/paths.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/modal.h"
#include "platform/ui/system_box.h"

namespace orv_fuzz {

namespace {

std::string MakeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    // Static because the exit handler's lambda can capture nothing. It is constructed before the
    // handler is registered, so at exit the handler runs first and still finds the path.
    static std::string made = std::filesystem::canonical(pattern).string();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
    if (chdir(made.c_str()) != 0) std::abort();
    rt::SetProgramPath(made + "/orvane.exe");
    ui::SetSystemBoxHook([](const ui::SystemBoxCall&) { return ui::IDOK; });
    media::SetSoundRecorder([](const media::SoundCall&) { return true; });
    return made;
}

}  // namespace

const std::string& ProgramFolder() {
    static const std::string folder = MakeFolder();
    return folder;
}

void EnsureApplication() {
    static const bool ready = [] {
        ProgramFolder();
        // The 0 keeps a value already in the environment. Both variables must be set before
        // Initialize runs.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        rt::UseManualClock();
        ui::Application->Initialize();
        ui::SetModalHook([](ui::TForm& form) { form.SetModalResult(ui::mrOk); });
        return true;
    }();
    (void)ready;
}

void WriteFile(std::string_view relative, std::string_view bytes) {
    const std::filesystem::path path = std::filesystem::path(ProgramFolder()) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

void Remove(std::string_view relative) {
    // Taking an error code keeps a failed removal from throwing, and a missing path is no error.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(ProgramFolder()) / relative, ignored);
}

}  // namespace orv_fuzz
