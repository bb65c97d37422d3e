/*
 * Builds a message box form, runs it, keeps its answer aside and then frees it, so the result does
 * not depend on the freed form.
 */
#include "app/temporary_box.h"

#include "foundation/msg_box.h"

int ShowTemporaryBox(ui::TComponent* owner, const std::string& text, const std::string& caption, int buttons, int icon,
                     bool silent) {
    auto* box = ui::NewForm<TWinBox>(owner);
    box->Silent = silent ? 1 : 0;
    const int result = box->ShowBox(text.c_str(), caption.c_str(), static_cast<int16_t>(buttons),
                                    static_cast<int16_t>(icon), 0, nullptr);
    box->Free();
    return result;
}
