// Saving the scene: every object's record, kind by kind, in drawing order.
#include <array>
#include <string>

#include "engine/scene_context.h"
#include "engine/scene_context_codec.h"
#include "engine/vte.h"
#include "foundation/bfile.h"
#include "foundation/messages.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/files.h"
#include "platform/runtime/paths.h"

namespace {

std::string SaveFailureText(TVTE& engine, const std::string& path, TBFile& file) {
    const std::string error = file.Io->ErrorText();
    if (engine.Messages == nullptr) return path + " " + error;
    return engine.Messages->Get(VteContextNotWritten, {path, error});
}

}  // namespace

bool TVTE::SaveScene(std::string_view path) {
    const std::string target(path);
    // The old context stays until the new one is complete.
    const std::string temporary = target + ".new";
    bool written = true;
    uint32_t error = rt::ERROR_SUCCESS;
    {
        // A name built from Directory= is written only where it could be read.
        TBFile file;
        if (!rt::IsConfined(temporary) || !file.Open(temporary, IOF_WRITE | IOF_TRUNC | IOF_BINARY)) {
            TraceContextLine(*this, SaveFailureText(*this, target, file));
            return false;
        }
        std::array<uint8_t, ContextRecordSize> bytes{};
        for (int kind = 0; kind < SceneKindCount && written; ++kind) {
            const TArray<int>& order = ZOrder[kind];
            for (unsigned n = 0; n < order.Count && written; ++n) {
                const Sprite* object = ObjectAt(kind, order.Items[n]);
                if (object == nullptr) continue;
                EncodeContextRecord(*object, bytes);
                written = file.Write(bytes.data(), 1, bytes.size()) == 1;
            }
        }
        if (written) written = file.Close() == 1;
        // Taken before the trace line and the file object's own close can set another.
        if (!written) error = rt::GetLastError();
        if (!written) TraceContextLine(*this, SaveFailureText(*this, target, file));
    }
    // The folder is synced too: a rename the disk has not recorded comes back as the old file.
    if (written && rt::FileReplace(temporary, target)) return rt::FolderSyncOf(target);
    if (written) error = rt::GetLastError();
    rt::FileDelete(temporary);
    // The caller reports why the save failed.
    rt::SetLastError(error);
    return false;
}
