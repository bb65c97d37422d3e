/*
 * Plays wave files by name, or by an entry number that a message table turns into a name.
 * PlaySoundByIndex looks the name up and leaves the playing to PlaySoundFile. Failures return 0,
 * and with the debug option some also show a box whose texts come from the same table.
 */
#include "foundation/sound.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/messages.h"
#include "foundation/name_table.h"
#include "foundation/numeric_key.h"
#include "foundation/options.h"
#include "platform/media/wave_sound.h"
#include "platform/runtime/paths.h"
#include "platform/ui/application.h"
#include "platform/ui/system_box.h"

namespace {

// "SND\%s.WAV" with the name.
std::string SoundPath(const char* name) {
    std::string path = NameTable[NtSound];
    const size_t slot = path.find("%s");
    // Replaced as plain text, so a '%' in the name has no effect; "DING" gives "SND\DING.WAV".
    if (slot != std::string::npos) path.replace(slot, 2, name);
    return path;
}

void MissingSoundBox(const std::string& path, int error) {
    // Copied at once, because later library calls may overwrite the text strerror returns.
    const std::string reason = std::strerror(error);
    TMessages table(SoundTablePath, 0);
    table.Modulus = NumericKey;
    // Entry 0 is the caption and entry 1 the text that takes the path. Without the table, the bare
    // reason is shown under the path.
    if (table.Status == MsgLoaded) {
        const std::string caption = table.Get(0);
        const std::string text = std::string(table.Get(1, {path})) + "\n" + reason;
        ui::Application->MessageBox(text, caption, ui::MB_ICONERROR);
    } else {
        ui::Application->MessageBox(reason, path, ui::MB_ICONERROR);
    }
}

}  // namespace

int PlaySoundFile(const char* name, unsigned flags) {
    if (name == nullptr || (OptionFlags & OPT_SILENT)) return media::sndPlaySoundA(nullptr, media::SND_ASYNC) ? 1 : 0;
    const std::string path = SoundPath(name);
    // Cleared so that an error left by an earlier call is not reported as the cause; if the check
    // sets none, ENOENT stands in.
    errno = 0;
    if (rt::IsRegularFile(path)) return media::sndPlaySoundA(path.c_str(), flags) ? 1 : 0;
    const int error = errno != 0 ? errno : ENOENT;
    if (OptionFlags & OPT_DEBUG) MissingSoundBox(path, error);
    return 0;
}

int PlaySoundByIndex(unsigned entry, unsigned flags) {
    TMessages table(SoundTablePath, 0);
    table.Modulus = NumericKey;
    if (table.Status != MsgLoaded) return 0;
    if (entry < table.Count) {
        // Copied into a string that lives until the sound call returns.
        const std::string name = table.Get(entry);
        return PlaySoundFile(name.c_str(), flags);
    }
    if (OptionFlags & OPT_DEBUG) {
        const std::string caption = table.Get(0);
        // Entry 2 is the text for a number beyond the table's end.
        const std::string text = table.Get(2);
        ui::Application->MessageBox(text, caption, ui::MB_ICONERROR);
    }
    return 0;
}
