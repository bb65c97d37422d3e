// Wave sound playback in the manner of sndPlaySoundA: one sound at a time.
#pragma once

#include <functional>
#include <string>

namespace media {

constexpr unsigned SND_SYNC = 0x0000;       // return when the sound has ended
constexpr unsigned SND_ASYNC = 0x0001;      // return at once
constexpr unsigned SND_NODEFAULT = 0x0002;  // no default sound when the file is missing
constexpr unsigned SND_LOOP = 0x0008;       // repeat until the next call (with SND_ASYNC)
constexpr unsigned SND_NOSTOP = 0x0010;     // do not interrupt a playing sound

// name: a Windows-form path of a wave file; null stops what plays. False when the file is
// missing or not a playable wave file. Without an audio device, true and silent.
bool sndPlaySoundA(const char* name, unsigned flags);

// Tests record what would be played instead of playing it.
struct SoundCall {
    std::string name;  // empty for a stop
    unsigned flags = 0;
};
// While a recorder is set, every call goes to it (its result is the call's result) and
// nothing plays; an empty function ends recording.
void SetSoundRecorder(std::function<bool(const SoundCall&)> recorder);

// True while a wave sound started by sndPlaySoundA is still playing (a loop until stopped).
bool SoundPlaying();
// True when no audio device could be opened: sounds then succeed silently.
bool AudioUnavailable();
// True once, for the first caller after the device was found missing, so that the missing
// sound is reported a single time.
bool ClaimAudioUnavailableNotice();

}  // namespace media
