#include "platform/media/wave_sound.h"

#include <utility>

#include "platform/media/audio_output.h"
#include "platform/media/wave_file.h"
#include "platform/runtime/paths.h"

namespace media {
namespace {

std::function<bool(const SoundCall&)>& Recorder() {
    static std::function<bool(const SoundCall&)> recorder;
    return recorder;
}

bool unavailableNoticed = false;

// A synchronous sound waits for its own length plus this much for the device to drain it.
constexpr int64_t SyncWaitMarginMs = 2000;

}  // namespace

bool sndPlaySoundA(const char* name, unsigned flags) {
    if (Recorder()) return Recorder()(SoundCall{name != nullptr ? name : "", flags});
    if (name == nullptr) {
        audio::StopSound();
        return true;
    }
    if ((flags & SND_NOSTOP) != 0 && audio::SoundPlaying()) return false;
    WaveSound wave;
    if (!LoadWaveFile(rt::HostPath(name), wave)) return false;
    if (!audio::Available()) return true;
    const bool async = (flags & SND_ASYNC) != 0;
    // A loop only makes sense for a call that returns: without SND_ASYNC it plays once.
    const bool loop = async && (flags & SND_LOOP) != 0;
    const int64_t frameBytes = wave.channels * wave.bitsPerSample / 8;
    const int64_t lengthMs = static_cast<int64_t>(wave.data.size()) / frameBytes * 1000 / wave.sampleRate;
    audio::PlaySound(std::move(wave), loop);
    if (!async && !audio::WaitSoundEnd(std::chrono::milliseconds(lengthMs + SyncWaitMarginMs))) {
        audio::StopSound();
    }
    return true;
}

void SetSoundRecorder(std::function<bool(const SoundCall&)> recorder) { Recorder() = std::move(recorder); }

bool SoundPlaying() { return audio::SoundPlaying(); }

bool AudioUnavailable() { return !audio::Available(); }

bool ClaimAudioUnavailableNotice() {
    if (!AudioUnavailable() || unavailableNoticed) return false;
    unavailableNoticed = true;
    return true;
}

}  // namespace media
