// Makes a folder the program's own for the scope of a test: the program path and the working
// folder point into it, system boxes go to the given hook, AppConfig starts empty and the
// option bits are given back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <string>

#include "foundation/config.h"
#include "foundation/options.h"
#include "platform/media/wave_sound.h"
#include "platform/runtime/paths.h"
#include "platform/ui/system_box.h"

namespace orv_test {

class ProgramFolderScope {
public:
    // Swallowed: every sound counts as played without reaching the sound device.
    enum class Sounds { Played, Swallowed };

    ProgramFolderScope(const std::string& folder, std::function<int(const ui::SystemBoxCall&)> boxHook,
                       Sounds sounds = Sounds::Played)
        : savedOptions_(OptionFlags), swallowsSounds_(sounds == Sounds::Swallowed) {
        char cwd[PATH_MAX];
        if (folder.empty() || getcwd(cwd, sizeof cwd) == nullptr) return;
        previousFolder_ = cwd;
        if (chdir(folder.c_str()) != 0) return;
        entered_ = true;
        rt::SetProgramPath(folder + "/orvane.exe");
        ui::SetSystemBoxHook(std::move(boxHook));
        if (swallowsSounds_) media::SetSoundRecorder([](const media::SoundCall&) { return true; });
        AppConfig.Clear();
    }
    ~ProgramFolderScope() {
        if (!entered_) return;
        AppConfig.Clear();
        OptionFlags = savedOptions_;
        if (swallowsSounds_) media::SetSoundRecorder(nullptr);
        ui::SetSystemBoxHook(nullptr);
        rt::SetProgramPath("");
        EXPECT_EQ(chdir(previousFolder_.c_str()), 0) << previousFolder_;
    }
    ProgramFolderScope(const ProgramFolderScope&) = delete;
    ProgramFolderScope& operator=(const ProgramFolderScope&) = delete;

    // False when the folder could not be made the working folder; nothing was changed then.
    bool Entered() const { return entered_; }

private:
    std::string previousFolder_;
    uint32_t savedOptions_;
    bool swallowsSounds_;
    bool entered_ = false;
};

}  // namespace orv_test
