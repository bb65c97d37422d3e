/*
 * Runs a video clip as a state machine over a frame position, the caller's clock and one armable
 * notice. Seeking commands first go through Interrupt, which ends a running play and spends the
 * notice, then move, then call Completed, which reports success if the notice is still armed.
 * During a play the owner has to keep calling Tick, which turns elapsed time into the frame due.
 * Frames leave through OnFrame, and their sound is queued on the audio clip voice while the state
 * is Playing.
 */
#include "platform/media/clip_playback.h"

#include <algorithm>

#include "platform/media/audio_output.h"

namespace media {

bool ClipPlayback::Open(const std::string& hostPath) {
    Close();
    if (!clip_.Open(hostPath)) return false;
    state_ = PlayState::Stopped;
    MoveTo(0);
    return true;
}

void ClipPlayback::Close() {
    Interrupt(nvAborted);
    clip_.Close();
    state_ = PlayState::NotReady;
    position_ = 0;
    shown_ = VideoFrame{};
}

int ClipPlayback::FrameIntervalMs() const {
    // Rounds to the nearest millisecond: 1000/15 gives (1000 + 7) / 15 = 67.
    const int64_t den = std::max<int64_t>(1, clip_.FrameMsDen());
    return static_cast<int>(std::clamp<int64_t>((clip_.FrameMsNum() + den / 2) / den, 1, 60000));
}

void ClipPlayback::Play(int64_t nowMs) {
    if (!IsOpen()) {
        Raise(nvFailure);
        return;
    }
    Interrupt(nvSuperseded);
    // Without a SetNotify call since the last play, this play arms its own notice. It has to
    // follow Interrupt, which would spend the notice on the play being replaced.
    if (!notifyChosen_) notify_ = true;
    notifyChosen_ = false;
    if (position_ >= Length()) position_ = 0;
    // Set before Show, so that the first frame's sound is queued and a failed read ends the play
    // with nvFailure.
    state_ = PlayState::Playing;
    playStartFrame_ = position_;
    playStartMs_ = nowMs;
    Show(position_);
}

void ClipPlayback::Pause(int64_t nowMs) {
    if (state_ == PlayState::Playing) {
        Interrupt(nvAborted);
        state_ = PlayState::Paused;
    } else if (state_ == PlayState::Paused) {
        state_ = PlayState::Playing;
        // Resuming restarts the clock at the held frame, so the time spent paused does not count.
        playStartFrame_ = position_;
        playStartMs_ = nowMs;
    } else {
        Completed();
    }
}

void ClipPlayback::Stop() {
    Interrupt(nvAborted);
    if (state_ == PlayState::Paused) state_ = PlayState::Stopped;
    // An interrupted play has already spent the notice as nvAborted; this reports a stop made
    // while nothing was playing.
    Completed();
}

void ClipPlayback::Next() {
    Interrupt(nvSuperseded);
    MoveTo(Length());
    Completed();
}

void ClipPlayback::Prev() {
    Interrupt(nvSuperseded);
    MoveTo(0);
    Completed();
}

void ClipPlayback::Step(int frames) {
    Interrupt(nvSuperseded);
    MoveTo(position_ + std::max(frames, 0));
    Completed();
}

void ClipPlayback::Back(int frames) {
    Interrupt(nvSuperseded);
    MoveTo(position_ - std::max(frames, 0));
    Completed();
}

void ClipPlayback::SetPosition(int position) {
    Interrupt(nvSuperseded);
    MoveTo(position);
    Completed();
}

void ClipPlayback::Tick(int64_t nowMs) {
    if (state_ != PlayState::Playing) return;
    const int64_t elapsed = std::max<int64_t>(0, nowMs - playStartMs_);
    const int64_t num = std::max<int64_t>(1, clip_.FrameMsNum());
    // Counted from the start of the play, not from the last tick, so late ticks do not add up to
    // drift. At 1000/25 ms per frame, 100 ms after starting on frame 10 gives 10 + 100 * 25 / 1000
    // = 12.
    const int64_t due = playStartFrame_ + elapsed * clip_.FrameMsDen() / num;
    if (due >= Length()) {
        // The last frame stays on show; a frame the clock skipped past is not painted late.
        state_ = PlayState::Stopped;
        position_ = Length();
        // The state is already Stopped, so this read queues no sound and the play still reports
        // nvSuccessful.
        if (shown_.index != Length() - 1) Show(Length() - 1);
        audio::ClearClip();
        Raise(nvSuccessful);
        return;
    }
    if (due != position_) {
        position_ = static_cast<int>(due);
        Show(position_);
    }
}

void ClipPlayback::Interrupt(TMPNotifyValues how) {
    if (state_ != PlayState::Playing) return;
    state_ = PlayState::Stopped;
    audio::ClearClip();
    Raise(how);
}

void ClipPlayback::Completed() { Raise(nvSuccessful); }

void ClipPlayback::Raise(TMPNotifyValues how) {
    if (!notify_) return;
    // Disarmed before the call, so a callback that arms a new notice keeps it.
    notify_ = false;
    if (OnNotice) OnNotice(how);
}

void ClipPlayback::Show(int index) {
    if (!IsOpen()) return;
    VideoFrame frame;
    if (!clip_.ReadFrame(index, frame)) {
        // A clip broken in the middle ends its play there.
        if (state_ == PlayState::Playing) {
            state_ = PlayState::Stopped;
            // From Length, the next Play starts over at frame 0.
            position_ = Length();
            audio::ClearClip();
            Raise(nvFailure);
        }
        return;
    }
    // Taken in any state; the sound of a frame reached by seeking is dropped here.
    std::vector<int16_t> sound = clip_.TakeSound();
    if (state_ == PlayState::Playing && !sound.empty()) audio::QueueClip(sound);
    shown_ = std::move(frame);
    if (OnFrame) OnFrame(shown_);
}

void ClipPlayback::MoveTo(int position) {
    if (!IsOpen()) return;
    if (state_ == PlayState::Paused) state_ = PlayState::Stopped;
    position_ = std::clamp(position, 0, Length());
    audio::ClearClip();
    // Position Length has no frame of its own: with 100 frames, position 100 shows frame 99.
    Show(std::min(position_, Length() - 1));
}

}  // namespace media
