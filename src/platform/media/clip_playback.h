// The transport of a video clip: position in frames, play, pause, stop, seeking, the
// clip's rate against the runtime clock, and completion notices. Qt-free; the media player
// control paints the frame it shows and queues its notices on the event loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/media/video_clip.h"

namespace media {

enum class PlayState { NotReady, Stopped, Playing, Paused };

// How the command a notice reports ended.
enum TMPNotifyValues { nvSuccessful, nvSuperseded, nvAborted, nvFailure };

class ClipPlayback {
public:
    // Receives each notice at once; the owner decides when to deliver it.
    std::function<void(TMPNotifyValues)> OnNotice;
    // Called whenever the frame shown changes.
    std::function<void(const VideoFrame&)> OnFrame;

    // Opens a clip from a host path, closing what was open; false when it cannot be played.
    bool Open(const std::string& hostPath);
    void Close();
    bool IsOpen() const { return clip_.IsOpen(); }

    int Width() const { return clip_.Width(); }
    int Height() const { return clip_.Height(); }
    // Frames of the clip; Position runs from 0 to Length, where Length means at the end.
    int Length() const { return clip_.FrameCount(); }
    int Position() const { return position_; }
    PlayState State() const { return state_; }
    // Milliseconds between frames, at least 1 (for a timer's interval).
    int FrameIntervalMs() const;
    const VideoFrame& Frame() const { return shown_; }

    // Arms a notice for the play in progress or, when nothing plays, for the next command.
    // The notice disarms it. As on the class library's player, a play that the caller did
    // not choose for reports its end all the same.
    void SetNotify(bool notify) {
        notify_ = notify;
        notifyChosen_ = true;
    }
    bool Notify() const { return notify_; }

    // Plays from the position (from the start when at the end) to the end of the clip.
    void Play(int64_t nowMs);
    // Pauses a play; a paused clip resumes.
    void Pause(int64_t nowMs);
    void Stop();
    // To the end, to the start, and by a number of frames.
    void Next();
    void Prev();
    void Step(int frames);
    void Back(int frames);
    void SetPosition(int position);

    // Delivers the armed notice of a command the owner completed or refused itself.
    void Report(TMPNotifyValues how) { Raise(how); }

    // Shows the frame due at nowMs during a play, and ends the play past the last frame.
    void Tick(int64_t nowMs);

private:
    // Ends a play in progress for another command; the armed notice reports it.
    void Interrupt(TMPNotifyValues how);
    // Delivers the armed notice of a command that completed at once.
    void Completed();
    void Raise(TMPNotifyValues how);
    void Show(int index);
    void MoveTo(int position);

    VideoClip clip_;
    VideoFrame shown_;
    PlayState state_ = PlayState::NotReady;
    int position_ = 0;
    bool notify_ = false;
    bool notifyChosen_ = false;
    int playStartFrame_ = 0;
    int64_t playStartMs_ = 0;
};

}  // namespace media
