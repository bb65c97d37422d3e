// The message the user list sends to the main window once a user has been chosen and
// admitted; the main window reads the chosen run from the list's Tag.
#pragma once

#include "platform/ui/messages.h"

inline constexpr unsigned WM_STARTSESSION = ui::WM_USER + 2;
