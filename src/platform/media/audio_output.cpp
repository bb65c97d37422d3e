#include "platform/media/audio_output.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/media/wave_file.h"
#include "platform/runtime/byte_order.h"

namespace media::audio {
namespace {

constexpr size_t MaxClipQueue = static_cast<size_t>(Rate) * Channels * 10;

// The playing wave in its own format, read at the device rate as it plays.
struct WaveVoice {
    WaveSound wave;
    uint64_t frames = 0;  // frames of the wave
    // Read position in source frames times Rate, so stepping by the source rate per
    // device frame needs no division.
    uint64_t position = 0;
    bool loop = false;
    bool active = false;
    uint64_t consumed = 0;  // device frames produced

    int32_t Sample(uint64_t frame, int channel) const {
        const int c = wave.channels == 2 ? channel : 0;
        const size_t i = static_cast<size_t>(frame) * static_cast<size_t>(wave.channels) + static_cast<size_t>(c);
        if (wave.bitsPerSample == 8) return (static_cast<int32_t>(wave.data[i]) - 128) * 256;
        return static_cast<int16_t>(rt::LoadLe16(&wave.data[2 * i]));
    }

    // Writes one device frame; false when the wave has ended.
    bool Next(int16_t* out) {
        uint64_t frame = position / Rate;
        if (frame >= frames) {
            if (!loop) return false;
            position %= frames * Rate;
            frame = position / Rate;
        }
        const int64_t frac = static_cast<int64_t>(position % Rate);
        const uint64_t next = frame + 1 < frames ? frame + 1 : frame;
        for (int c = 0; c < Channels; ++c) {
            const int64_t a = Sample(frame, c);
            const int64_t b = Sample(next, c);
            out[c] = static_cast<int16_t>((a * (Rate - frac) + b * frac) / Rate);
        }
        position += static_cast<uint64_t>(wave.sampleRate);
        ++consumed;
        return true;
    }
};

struct Device {
    std::mutex lock;
    std::condition_variable soundEnded;
    bool tried = false;
    SDL_AudioDeviceID id = 0;
    WaveVoice voice;
    std::deque<int16_t> clip;
    uint64_t clipQueuedTotal = 0;

    ~Device() {
        if (id != 0) {
            SDL_CloseAudioDevice(id);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
};

Device& Dev() {
    static Device device;
    return device;
}

int16_t Mix(int32_t a, int32_t b) { return static_cast<int16_t>(std::clamp(a + b, -32768, 32767)); }

void FillBuffer(void* user, Uint8* stream, int len) {
    auto& d = *static_cast<Device*>(user);
    auto* out = reinterpret_cast<int16_t*>(stream);
    const size_t count = static_cast<size_t>(len) / sizeof(int16_t);
    std::fill(out, out + count, int16_t{0});
    std::lock_guard guard(d.lock);
    if (d.voice.active) {
        for (size_t i = 0; i + Channels <= count; i += Channels) {
            if (!d.voice.Next(out + i)) {
                d.voice.active = false;
                d.soundEnded.notify_all();
                break;
            }
        }
    }
    const size_t clipCount = std::min(count, d.clip.size());
    for (size_t k = 0; k < clipCount; ++k) out[k] = Mix(out[k], d.clip[k]);
    d.clip.erase(d.clip.begin(), d.clip.begin() + static_cast<std::ptrdiff_t>(clipCount));
}

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// The sound library's own messages (a machine without a sound card gets several at every
// start) would go to standard error; a missing device is already a silent result here. The
// library stays loaded, so SDL's own load of it finds the handler set.
void SilenceAlsaMessages() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (library == nullptr) return;
    auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(library, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) setHandler(IgnoreAlsaMessage);
}

bool OpenLocked(Device& d) {
    if (d.tried) return d.id != 0;
    d.tried = true;
    // SDL's audio brings its event queue, which would otherwise take over SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SilenceAlsaMessages();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = Rate;
    want.format = AUDIO_S16SYS;
    want.channels = Channels;
    want.samples = 1024;
    want.callback = FillBuffer;
    want.userdata = &d;
    SDL_AudioSpec have{};
    d.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (d.id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(d.id, 0);
    return true;
}

}  // namespace

bool Available() {
    auto& d = Dev();
    std::lock_guard guard(d.lock);
    return OpenLocked(d);
}

void PlaySound(WaveSound wave, bool loop) {
    auto& d = Dev();
    if (wave.channels < 1 || wave.bitsPerSample < 8) return;
    const uint64_t frames = wave.data.size() / static_cast<size_t>(wave.channels * wave.bitsPerSample / 8);
    std::lock_guard guard(d.lock);
    if (!OpenLocked(d)) return;
    d.voice = WaveVoice{};
    d.voice.wave = std::move(wave);
    d.voice.frames = frames;
    d.voice.loop = loop;
    d.voice.active = frames > 0;
    d.soundEnded.notify_all();
}

void StopSound() {
    auto& d = Dev();
    std::lock_guard guard(d.lock);
    d.voice = WaveVoice{};
    d.soundEnded.notify_all();
}

bool SoundPlaying() {
    auto& d = Dev();
    std::lock_guard guard(d.lock);
    return d.voice.active;
}

bool WaitSoundEnd(std::chrono::milliseconds limit) {
    auto& d = Dev();
    std::unique_lock guard(d.lock);
    return d.soundEnded.wait_for(guard, limit, [&] { return !d.voice.active; });
}

uint64_t SoundFramesConsumed() {
    auto& d = Dev();
    std::lock_guard guard(d.lock);
    return d.voice.consumed;
}

void QueueClip(std::span<const int16_t> samples) {
    auto& d = Dev();
    std::lock_guard guard(d.lock);
    if (!OpenLocked(d)) return;
    d.clip.insert(d.clip.end(), samples.begin(), samples.end());
    d.clipQueuedTotal += samples.size() / Channels;
    // A clip fed faster than it is heard (a stalled device) keeps only its latest sound.
    if (d.clip.size() > MaxClipQueue)
        d.clip.erase(d.clip.begin(), d.clip.begin() + static_cast<std::ptrdiff_t>(d.clip.size() - MaxClipQueue));
}

void ClearClip() {
    auto& d = Dev();
    std::lock_guard guard(d.lock);
    d.clip.clear();
}

size_t ClipQueuedFrames() {
    auto& d = Dev();
    std::lock_guard guard(d.lock);
    return d.clip.size() / Channels;
}

uint64_t ClipFramesQueuedTotal() {
    auto& d = Dev();
    std::lock_guard guard(d.lock);
    return d.clipQueuedTotal;
}

}  // namespace media::audio
