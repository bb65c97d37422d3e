// The program's own message box made for one question and freed again: start-up asks its
// questions before the shared box exists.
#pragma once

#include <string>

namespace ui {
class TComponent;
}

int ShowTemporaryBox(ui::TComponent* owner, const std::string& text, const std::string& caption, int buttons, int icon);
