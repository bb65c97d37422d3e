// The video window of a scene's clip: a display panel above a lowered panel holding the
// media player. It sizes itself to the clip when shown and replays it in LOOP mode.
#pragma once

#include <string_view>

#include "platform/ui/form.h"

namespace ui {
class TPanel;
}
namespace media {
class TMediaPlayer;
}

class TAVIview : public ui::TForm {
public:
    explicit TAVIview(ui::TComponent* owner);

    // Opens the clip, places the window and shows it. A clip the player cannot open, or
    // one outside the allowed folders, leaves the window hidden. The mode indexes the
    // sound-mode table; LOOP replays the clip.
    void PlayFile(int left, int top, std::string_view file, int mode);
    void FormShow(ui::TObject* sender);
    void MediaPlayerNotify(ui::TObject* sender);

    ui::TPanel* Panel1 = nullptr;
    ui::TPanel* Panel2 = nullptr;
    media::TMediaPlayer* MediaPlayer = nullptr;
    bool Loop = false;
    // The last PlayFile opened its clip; a window without one is never shown.
    bool ClipOpen = false;
};

// The unit's form variable; every video object makes a window of its own instead.
extern TAVIview* AVIview;
