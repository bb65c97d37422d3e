/*
 * Builds a stay-on-top window whose upper panel shows a clip and whose lower panel holds the
 * player's buttons. PlayFile opens the file, settles position and looping, and calls Show only on
 * success. Showing the form reaches FormShow through OnShow; it fits the controls to the clip's
 * display rectangle and starts playback. The player's notification arrives in MediaPlayerNotify,
 * which starts the clip again while Loop is set.
 */
#include "engine/avi.h"

#include <string>

#include "engine/script_constants.h"
#include "platform/media/media_player.h"
#include "platform/runtime/paths.h"
#include "platform/ui/panel.h"

TAVIview* AVIview = nullptr;

TAVIview::TAVIview(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("AVIview");
    SetCaption("AVIview");
    SetBorderStyle(ui::bsSingle);
    SetBorderIcons(0);
    SetFormStyle(ui::fsStayOnTop);
    ui::TFont font = Font();
    font.Name = "MS Sans Serif";
    font.Size = 8;
    font.Height = -11;
    SetFont(font);
    SetLeft(330);
    SetTop(91);
    SetClientWidth(202);
    SetClientHeight(206);
    OnShow = [this](ui::TObject* sender) { FormShow(sender); };

    Panel1 = new ui::TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetCaption("Panel1");
    Panel1->SetBounds(8, 8, 185, 137);
    Panel1->SetParent(this);

    Panel2 = new ui::TPanel(this);
    Panel2->SetName("Panel2");
    Panel2->SetCaption("Panel2");
    Panel2->SetBevelOuter(ui::bvLowered);
    Panel2->SetBounds(8, 152, 185, 49);
    Panel2->SetParent(this);

    MediaPlayer = new media::TMediaPlayer(this);
    MediaPlayer->SetName("MediaPlayer");
    MediaPlayer->SetBounds(8, 8, 169, 30);
    MediaPlayer->SetVisibleButtons(media::ButtonBit(media::btPlay) | media::ButtonBit(media::btPause) |
                                   media::ButtonBit(media::btNext) | media::ButtonBit(media::btPrev) |
                                   media::ButtonBit(media::btStep) | media::ButtonBit(media::btBack));
    MediaPlayer->SetDisplay(Panel1);
    MediaPlayer->OnNotify = [this](ui::TObject* sender) { MediaPlayerNotify(sender); };
    MediaPlayer->SetParent(Panel2);
}

void TAVIview::PlayFile(int left, int top, std::string_view file, int mode) {
    MediaPlayer->SetFileName(std::string(file));
    // IsConfined is tested first, so Open is not called here for a path outside the allowed
    // folders.
    const bool opened = rt::IsConfined(file) && MediaPlayer->Open();
    ClipOpen = opened;
    MediaPlayer->SetAutoOpen(true);
    MediaPlayer->SetWait(false);
    MediaPlayer->SetShareable(true);
    SetTop(top);
    SetLeft(left);
    // The range tests must precede the table lookup; a mode of -1 or of SoundModeTableSize simply
    // means no loop.
    Loop = opened && mode >= 0 && mode < SoundModeTableSize && SoundModeFlags[mode] == SndFlagLoop;
    if (opened) Show();
}

void TAVIview::FormShow(ui::TObject*) {
    const ui::TRect shown = MediaPlayer->DisplayRect();
    Panel1->SetWidth(shown.Width());
    Panel1->SetHeight(shown.Height());
    // For a clip 160 by 120, Panel2's top becomes 135 and, with Panel2 49 high, the window becomes
    // 180 wide and 120 + 49 + 50 = 219 high.
    Panel2->SetTop(Panel1->Height() + 15);
    Panel2->SetWidth(Panel1->Width());
    SetWidth(Panel1->Width() + 20);
    SetHeight(Panel1->Height() + Panel2->Height() + 50);
    MediaPlayer->SetLeft((Panel2->Width() - MediaPlayer->Width()) / 2);
    MediaPlayer->Play();
    MediaPlayer->SetNotify(true);
}

void TAVIview::MediaPlayerNotify(ui::TObject*) {
    if (!Loop) return;
    MediaPlayer->Play();
    MediaPlayer->SetNotify(true);
}
