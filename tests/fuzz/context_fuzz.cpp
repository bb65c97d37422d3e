// Scene context files: loaded into the engine (reset first), animated for some ticks, saved and the
// saved file loaded again.
#include "fuzz_support.h"
#include "scene_setup.h"

namespace {

constexpr int TickLimit = 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv_fuzz::SceneSetup& scene = orv_fuzz::Scene();
    orv_fuzz::WriteFile("CTX/FUZZ.CTX", data, size);
    TVTE& engine = scene.ResetEngine();
    if (!engine.LoadScene("CTX\\FUZZ.CTX")) return 0;
    scene.Ticks(engine, TickLimit);
    if (!engine.SaveScene("CTX\\SAVED.CTX")) return 0;
    scene.ResetEngine().LoadScene("CTX\\SAVED.CTX");
    return 0;
}
