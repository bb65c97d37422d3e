// The one audio device behind wave sounds and clip sound tracks. Opened lazily; when no
// device can be opened, everything here is silent and reports that through Available().
// Two voices are mixed: the current wave sound (one at a time) and a clip's sound stream.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace media {
struct WaveSound;
}

namespace media::audio {

// The device format every voice is converted to: interleaved signed 16-bit stereo.
constexpr int Rate = 44100;
constexpr int Channels = 2;

// Opens the device on first use; false when there is none.
bool Available();

// Replaces the playing wave sound; a looping sound repeats until stopped or replaced.
// The wave is converted to the device format as it plays (linear interpolation).
void PlaySound(WaveSound wave, bool loop);
void StopSound();
bool SoundPlaying();
// Waits until the current sound has ended, at most the limit; true when it ended.
bool WaitSoundEnd(std::chrono::milliseconds limit);
// Frames of the wave voice handed to the device since the current sound started.
uint64_t SoundFramesConsumed();

// Clip voice: samples in the device format, queued in order and played as they come.
void QueueClip(std::span<const int16_t> samples);
void ClearClip();
size_t ClipQueuedFrames();
// Frames ever queued on the clip voice.
uint64_t ClipFramesQueuedTotal();

}  // namespace media::audio
