// Saving the scene: every object's record, kind by kind, in drawing order.
#include <array>
#include <string>

#include "engine/scene_context.h"
#include "engine/scene_context_codec.h"
#include "engine/vte.h"
#include "foundation/file_replace.h"
#include "foundation/messages.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/paths.h"

namespace {

std::string SaveFailureText(TVTE& engine, const std::string& path, const std::string& error) {
    if (engine.Messages == nullptr) return path + " " + error;
    return engine.Messages->Get(VteContextNotWritten, {path, error});
}

std::string SceneRecords(const TVTE& engine) {
    std::string records;
    std::array<uint8_t, ContextRecordSize> bytes{};
    for (int kind = 0; kind < SceneKindCount; ++kind) {
        const TArray<int>& order = engine.ZOrder[kind];
        for (unsigned n = 0; n < order.Count; ++n) {
            const Sprite* object = engine.ObjectAt(kind, order.Items[n]);
            if (object == nullptr) continue;
            EncodeContextRecord(*object, bytes);
            records.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
    }
    return records;
}

}  // namespace

bool TVTE::SaveScene(std::string_view path) {
    const std::string target(path);
    // A name built from Directory= is written only where it could be read. The old context
    // stays until the new one is complete.
    if (rt::IsConfined(target + ".new") && ReplaceFileWith(target, SceneRecords(*this))) return true;
    // The caller reports why the save failed: the trace line must not change it.
    const uint32_t error = rt::GetLastError();
    TraceContextLine(*this, SaveFailureText(*this, target, rt::SystemErrorText(error)));
    rt::SetLastError(error);
    return false;
}
