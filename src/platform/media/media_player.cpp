/*
 * Puts a clip's transport behind a row of buttons and a surface that paints the frames. A button
 * click or method call passes through EnsureOpen, which may open the file first, then drives
 * playback_, and ends in AfterCommand, which runs the timer for as long as a play lasts. Timer
 * ticks bring new frames back through OnFrame to the surface, which sits on the display control
 * or, without one, on the player itself. Notices come back through OnNotice and are posted to the
 * event loop, so the owner's handler runs after the command that caused them has returned.
 */
#include "platform/media/media_player.h"

#include <QHBoxLayout>
#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <cstring>

#include "platform/runtime/clock.h"
#include "platform/runtime/paths.h"
#include "platform/ui/qt_app.h"
#include "platform/ui/timer.h"

namespace media {
namespace {

// Paints the frame on show, scaled to its own size; clicks go through to the display.
class VideoSurface : public QWidget {
public:
    explicit VideoSurface(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Holds because both branches of paintEvent cover the whole rectangle; a branch that left
        // a part unpainted would show stale pixels there.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void SetFrame(const VideoFrame& frame) {
        if (frame.width <= 0 || frame.height <= 0) {
            image_ = QImage();
        } else {
            // The image gets its own copy of the pixels, so the surface can repaint after the
            // frame is gone. Copying by scanLine leaves the row stride to QImage; the frame must
            // hold width * height pixels of four bytes.
            image_ = QImage(frame.width, frame.height, QImage::Format_RGB32);
            for (int y = 0; y < frame.height; ++y)
                std::memcpy(image_.scanLine(y), frame.pixels.data() + static_cast<size_t>(y) * frame.width,
                            static_cast<size_t>(frame.width) * 4);
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (image_.isNull())
            painter.fillRect(rect(), Qt::black);
        else
            painter.drawImage(rect(), image_);
    }

private:
    // Null until a frame with a size arrives, and painted black then.
    QImage image_;
};

struct ButtonLook {
    TMPBtnType type;
    QStyle::StandardPixmap icon;
    const char* text;
};

// The order here is the order on screen, left to right. The type also indexes
// PlayerWidget::buttons, so its values have to stay within 0 to 8.
constexpr std::array<ButtonLook, 9> Buttons{{
    {btPlay, QStyle::SP_MediaPlay, "Play"},
    {btPause, QStyle::SP_MediaPause, "Pause"},
    {btStop, QStyle::SP_MediaStop, "Stop"},
    {btNext, QStyle::SP_MediaSkipForward, "Next"},
    {btPrev, QStyle::SP_MediaSkipBackward, "Prev"},
    {btStep, QStyle::SP_MediaSeekForward, "Step"},
    {btBack, QStyle::SP_MediaSeekBackward, "Back"},
    {btRecord, QStyle::SP_DialogYesButton, "Record"},
    {btEject, QStyle::SP_DriveCDIcon, "Eject"},
}};

// The player's own widget: the row of buttons.
class PlayerWidget : public QWidget {
public:
    PlayerWidget() {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (const auto& look : Buttons) {
            auto* b = new QToolButton(this);
            b->setIcon(style()->standardIcon(look.icon));
            b->setToolTip(QString::fromLatin1(look.text));
            b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);  // share the width evenly
            row->addWidget(b);
            buttons[look.type] = b;
        }
    }
    std::array<QToolButton*, 9> buttons{};
};

}  // namespace

// Holds the surface weakly: its parent may be the display's widget, which deletes it as a Qt
// child. The QPointer then turns null, and PlaceSurface makes a new surface instead of using a
// dangling pointer.
struct SurfaceRef {
    QPointer<VideoSurface> widget;
};

TMediaPlayer::TMediaPlayer(ui::TComponent* owner)
    : TWinControl(owner, ui::detail::NewWidget<PlayerWidget>()), surface_(std::make_unique<SurfaceRef>()) {
    SetBounds(Left(), Top(), 240, 30);
    auto* row = static_cast<PlayerWidget*>(Widget());
    for (const auto& look : Buttons) {
        const TMPBtnType type = look.type;
        // With the row as context object, Qt drops the connection when the row is destroyed.
        QObject::connect(row->buttons[type], &QToolButton::clicked, row,
                         [this, type] { ui::detail::Guarded([&] { ClickButton(type); }); });
    }
    timer_ = new ui::TTimer(this);
    timer_->SetEnabled(false);
    timer_->OnTimer = [this](ui::TObject*) { Tick(); };
    playback_.OnFrame = [this](const VideoFrame& frame) {
        if (surface_->widget) surface_->widget->SetFrame(frame);
    };
    playback_.OnNotice = [this](TMPNotifyValues value) { QueueNotice(value); };
}

// The callbacks are cleared before Close, because ending a play raises its armed notice and would
// post it for an object being destroyed. The surface is deleted by hand since it may be a child of
// the display's widget, which can outlive the player; if it is already gone, the pointer is null
// and the delete does nothing.
TMediaPlayer::~TMediaPlayer() {
    playback_.OnNotice = nullptr;
    playback_.OnFrame = nullptr;
    playback_.Close();
    delete surface_->widget.data();
}

// The token expires with the display, so a destroyed display reads as none. An empty token, as set
// for a null display, counts as expired too.
ui::TWinControl* TMediaPlayer::Display() const { return displayAlive_.expired() ? nullptr : display_; }

void TMediaPlayer::SetDisplay(ui::TWinControl* display) {
    display_ = display;
    displayAlive_ = display != nullptr ? display->AliveToken() : std::weak_ptr<void>();
    PlaceSurface();
}

void TMediaPlayer::SetDisplayRect(const ui::TRect& rect) {
    displayRect_ = rect;
    PlaceSurface();
}

void TMediaPlayer::SetVisibleButtons(TButtonSet buttons) {
    // Bits outside the known buttons are dropped, so the stored set matches what the row can show.
    visibleButtons_ = buttons & AllButtons;
    auto* row = static_cast<PlayerWidget*>(Widget());
    for (const auto& look : Buttons) row->buttons[look.type]->setVisible((visibleButtons_ & ButtonBit(look.type)) != 0);
}

std::string TMediaPlayer::ErrorMessage() const {
    switch (error_) {
    case mpeNone: return "";
    case mpeNoFileName: return "No file name is given.";
    case mpeFileNotFound: return "The file " + fileName_ + " cannot be found.";
    case mpeCannotPlay: return "The file " + fileName_ + " is not a video clip that can be played.";
    case mpeNotOpen: return "No clip is open.";
    }
    return "";
}

TMPModes TMediaPlayer::Mode() const {
    switch (playback_.State()) {
    case PlayState::NotReady: return mpNotReady;
    case PlayState::Stopped: return mpStopped;
    case PlayState::Playing: return mpPlaying;
    case PlayState::Paused: return mpPaused;
    }
    return mpNotReady;
}

// Opening over a running play spends the armed notice as nvAborted when the old clip closes, so
// the report here then finds nothing to deliver.
bool TMediaPlayer::Open() {
    const bool opened = OpenFile();
    playback_.Report(opened ? nvSuccessful : nvFailure);
    return opened;
}

bool TMediaPlayer::OpenFile() {
    // The old clip is closed before the name is checked, so a failed open leaves the player with
    // no clip.
    playback_.Close();
    error_ = mpeNone;
    if (fileName_.empty()) {
        error_ = mpeNoFileName;
    } else if (!rt::IsRegularFile(fileName_)) {
        error_ = mpeFileNotFound;
    } else if (!playback_.Open(rt::HostPath(fileName_))) {
        error_ = mpeCannotPlay;
    }
    // A rectangle set earlier is replaced by the clip's own size; SetDisplayRect has to follow the
    // opening to take effect.
    displayRect_ = error_ == mpeNone ? ui::Rect(0, 0, playback_.Width(), playback_.Height()) : ui::TRect{};
    PlaceSurface();
    AfterCommand();
    return error_ == mpeNone;
}

void TMediaPlayer::Close() {
    playback_.Close();
    // With no clip open, this hides the surface and clears its image.
    PlaceSurface();
    AfterCommand();
}

void TMediaPlayer::Play() {
    if (!EnsureOpen()) return;
    playback_.Play(rt::NowMs());
    // A first frame that cannot be read ends the play at once, hence the check. The interval
    // depends on the clip, so it is set for each play before AfterCommand starts the timer.
    if (playback_.State() == PlayState::Playing)
        timer_->SetInterval(static_cast<unsigned>(playback_.FrameIntervalMs()));
    AfterCommand();
}

void TMediaPlayer::Pause() {
    if (!EnsureOpen()) return;
    playback_.Pause(rt::NowMs());
    if (playback_.State() == PlayState::Playing)
        timer_->SetInterval(static_cast<unsigned>(playback_.FrameIntervalMs()));
    AfterCommand();
}

void TMediaPlayer::Stop() {
    if (!EnsureOpen()) return;
    playback_.Stop();
    AfterCommand();
}

void TMediaPlayer::Next() {
    if (!EnsureOpen()) return;
    playback_.Next();
    AfterCommand();
}

void TMediaPlayer::Previous() {
    if (!EnsureOpen()) return;
    playback_.Prev();
    AfterCommand();
}

void TMediaPlayer::Step() {
    if (!EnsureOpen()) return;
    playback_.Step(frames_);
    AfterCommand();
}

void TMediaPlayer::Back() {
    if (!EnsureOpen()) return;
    playback_.Back(frames_);
    AfterCommand();
}

void TMediaPlayer::SetPosition(int position) {
    if (!EnsureOpen()) return;
    playback_.SetPosition(position);
    AfterCommand();
}

void TMediaPlayer::ClickButton(TMPBtnType button) {
    switch (button) {
    case btPlay: Play(); break;
    case btPause: Pause(); break;
    case btStop: Stop(); break;
    case btNext: Next(); break;
    case btPrev: Previous(); break;
    case btStep: Step(); break;
    case btBack: Back(); break;
    case btRecord:
    case btEject: break;  // a clip is neither recorded nor ejected
    }
}

// Makes a clip available to a command or reports nvFailure. After a failed automatic opening,
// error_ keeps the reason from OpenFile; with automatic opening off or no file name, it becomes
// mpeNotOpen.
bool TMediaPlayer::EnsureOpen() {
    if (playback_.IsOpen()) return true;
    if (autoOpen_ && !fileName_.empty()) {
        // The notice armed for this command is not spent on the opening.
        if (OpenFile()) return true;
    } else {
        error_ = mpeNotOpen;
    }
    playback_.Report(nvFailure);
    return false;
}

// Matches the timer to the play state, so it has to run after anything that can start or end a
// play. The timer is left alone when it already agrees.
void TMediaPlayer::AfterCommand() {
    const bool playing = playback_.State() == PlayState::Playing;
    if (timer_->Enabled() != playing) timer_->SetEnabled(playing);
}

void TMediaPlayer::Tick() {
    playback_.Tick(rt::NowMs());
    // Stops the timer once the tick has played past the last frame or hit an unreadable one.
    AfterCommand();
}

void TMediaPlayer::PlaceSurface() {
    QWidget* target = Display() != nullptr ? Display()->ClientWidget() : Widget();
    // A surface on another parent is deleted and rebuilt rather than moved.
    if (surface_->widget && surface_->widget->parentWidget() != target) delete surface_->widget.data();
    if (!surface_->widget) surface_->widget = new VideoSurface(target);
    VideoSurface* s = surface_->widget.data();
    s->setGeometry(displayRect_.Left, displayRect_.Top, displayRect_.Width(), displayRect_.Height());
    s->setVisible(playback_.IsOpen() && !displayRect_.IsEmpty());
    s->raise();
    // A new surface has no image, so the current frame is handed over again; while paused or
    // stopped, no tick would bring one.
    s->SetFrame(playback_.Frame());
}

// Posts the notice to the event loop. The value travels in the closure and is stored on delivery,
// so with two notices waiting, each handler call sees its own value.
void TMediaPlayer::QueueNotice(TMPNotifyValues value) {
    std::weak_ptr<void> alive = AliveToken();
    QMetaObject::invokeMethod(
        Widget(),
        [this, alive, value] {
            // The player may be destroyed while the notice waits, so the token is checked before
            // any member is touched.
            if (alive.expired()) return;
            notifyValue_ = value;
            // Called through a copy, so a handler that replaces OnNotify does not destroy the
            // function it is running in.
            ui::TNotifyEvent handler = OnNotify;
            if (handler) ui::detail::Guarded([&] { handler(this); });
        },
        Qt::QueuedConnection);
}

}  // namespace media
