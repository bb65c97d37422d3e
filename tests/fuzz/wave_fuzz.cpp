// Wave files: the whole-file parser and the loader the sound output uses.
#include <span>

#include "fuzz_support.h"
#include "platform/media/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    media::WaveSound sound;
    media::ParseWave(std::span<const uint8_t>(data, size), sound);
    orv_fuzz::WriteFile("SND/FUZZ.WAV", data, size);
    media::WaveSound loaded;
    media::LoadWaveFile(orv_fuzz::ProgramFolder() + "/SND/FUZZ.WAV", loaded);
    return 0;
}
