// Compiled scene scripts: opened by the engine bound to a form (reset first), then run tick by tick
// until they end (or for a bounded number of ticks). The first byte chooses whether the rest
// is a compiled script as it stands or script text the assembler compiles first.
#include <string>

#include "fuzz_support.h"
#include "scene_setup.h"
#include "tools/lde/lde_assembler.h"

namespace {

constexpr int TickLimit = 50;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv_fuzz::SceneSetup& scene = orv_fuzz::Scene();
    orv_fuzz::InputReader input(data, size);
    const uint8_t mode = input.Byte();
    const std::string_view rest = input.Rest();
    if ((mode & 1) == 0) {
        orv_fuzz::WriteFile("LDE/FUZZ", rest);
    } else {
        const lde::AssembleResult compiled = lde::Assemble(rest);
        if (!compiled.Ok) return 0;
        orv_fuzz::WriteFile("LDE/FUZZ", compiled.Bytes.data(), compiled.Bytes.size());
    }
    TVTE& engine = scene.ResetEngine();
    engine.Open("FUZZ", -1);
    scene.Ticks(engine, TickLimit);
    return 0;
}
