// The messages the scene engine sends to its parent window, without parameters.
#pragma once

#include "platform/ui/messages.h"

// The trainee chose an entry of a scene object's pop-up menu (its image's Tag holds it).
inline constexpr unsigned WM_SCENECLICK = ui::WM_USER;
// The script has ended, or a restored scene has nothing moving.
inline constexpr unsigned WM_SCENEDONE = ui::WM_USER + 1;
