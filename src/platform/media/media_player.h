// The media player control: a row of transport buttons and a video clip painted into a
// Display control (or into the player itself when it has none) at the clip's own rate.
// Notices (OnNotify) always come through the event loop, never inside the command that
// caused them.
#pragma once

#include <memory>
#include <string>

#include "platform/media/clip_playback.h"
#include "platform/ui/control.h"

namespace ui {
class TTimer;
}

namespace media {

enum TMPBtnType { btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject };
using TButtonSet = unsigned;  // bit (1 << TMPBtnType) per button
constexpr TButtonSet ButtonBit(TMPBtnType button) { return 1u << button; }
constexpr TButtonSet AllButtons = 0x1FF;

enum TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

enum TMPError { mpeNone, mpeNoFileName, mpeFileNotFound, mpeCannotPlay, mpeNotOpen };

struct SurfaceRef;

class TMediaPlayer : public ui::TWinControl {
public:
    explicit TMediaPlayer(ui::TComponent* owner);
    ~TMediaPlayer() override;

    // A Windows-form path; Open reads it.
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& fileName) { fileName_ = fileName; }
    // With AutoOpen, a command given while nothing is open opens FileName first.
    bool AutoOpen() const { return autoOpen_; }
    void SetAutoOpen(bool autoOpen) { autoOpen_ = autoOpen; }
    // Kept for callers; every command here returns at once and reports its end by notice.
    bool Wait() const { return wait_; }
    void SetWait(bool wait) { wait_ = wait; }
    // Kept for callers; clips are only read, so any number of players may share a file.
    bool Shareable() const { return shareable_; }
    void SetShareable(bool shareable) { shareable_ = shareable; }

    // Where the video is painted; null paints into the player.
    ui::TWinControl* Display() const;
    void SetDisplay(ui::TWinControl* display);
    // The video's rectangle on the display: after Open, the clip's frame size at (0, 0).
    // Another rectangle scales the picture into it.
    ui::TRect DisplayRect() const { return displayRect_; }
    void SetDisplayRect(const ui::TRect& rect);

    TButtonSet VisibleButtons() const { return visibleButtons_; }
    void SetVisibleButtons(TButtonSet buttons);

    // Frames moved by Step and Back.
    int Frames() const { return frames_; }
    void SetFrames(int frames) { frames_ = frames > 0 ? frames : 1; }

    // Arms one notice: for the play in progress, else for the next command.
    bool Notify() const { return playback_.Notify(); }
    void SetNotify(bool notify) { playback_.SetNotify(notify); }
    // How the command of the last delivered notice ended.
    TMPNotifyValues NotifyValue() const { return notifyValue_; }
    ui::TNotifyEvent OnNotify;

    TMPError Error() const { return error_; }
    std::string ErrorMessage() const;
    TMPModes Mode() const;

    // In frames: Position from 0 to Length (Length when played to the end).
    int Position() const { return playback_.Position(); }
    void SetPosition(int position);
    int Length() const { return playback_.Length(); }

    // Opens FileName; false (Error set, nothing open) for a missing or undecodable file.
    bool Open();
    void Close();
    void Play();
    // Pauses a play; a paused clip resumes.
    void Pause();
    void Stop();
    void Next();
    void Previous();
    void Step();
    void Back();

    // Presses one of the player's buttons, as the user would.
    void ClickButton(TMPBtnType button);

    // The frame on show (index -1 when none).
    const VideoFrame& CurrentFrame() const { return playback_.Frame(); }

private:
    // True when a clip is open (opening FileName with AutoOpen); otherwise reports the
    // armed notice as a failure.
    bool EnsureOpen();
    // Open without its notice.
    bool OpenFile();
    // Runs the timer exactly while a play is in progress.
    void AfterCommand();
    void Tick();
    void PlaceSurface();
    void QueueNotice(TMPNotifyValues value);

    std::string fileName_;
    bool autoOpen_ = false;
    bool wait_ = false;
    bool shareable_ = false;
    ui::TWinControl* display_ = nullptr;
    std::weak_ptr<void> displayAlive_;
    ui::TRect displayRect_;
    TButtonSet visibleButtons_ = AllButtons;
    int frames_ = 1;
    TMPNotifyValues notifyValue_ = nvSuccessful;
    TMPError error_ = mpeNone;

    ClipPlayback playback_;
    ui::TTimer* timer_ = nullptr;
    std::unique_ptr<SurfaceRef> surface_;
};

}  // namespace media
