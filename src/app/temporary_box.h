// The program's own message box made for one question and freed again: start-up asks its
// questions before the shared box exists, and the answer feedback of a scene question has a
// silent box of its own. Each box loads its own catalogue and pictures when it is made.
#pragma once

#include <string>

namespace ui {
class TComponent;
}

int ShowTemporaryBox(ui::TComponent* owner, const std::string& text, const std::string& caption, int buttons, int icon,
                     bool silent = false);
