// Sound tests run on SDL's dummy driver, whatever the environment names: it consumes
// samples in real time without a sound card.
#pragma once

#include <cstdlib>

namespace mediatest {

// Set while the test binary starts, before any test opens the audio device.
inline const bool DummyAudioDriver = setenv("SDL_AUDIODRIVER", "dummy", 1) == 0;

}  // namespace mediatest
