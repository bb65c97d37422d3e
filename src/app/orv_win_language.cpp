/*
 * Switches the interface language from a menu entry: it stores the new code in the INI file, then
 * reloads the catalogue and redraws the open forms' texts.
 */
#include "app/orv_win.h"
#include "forms/list_user.h"
#include "foundation/bfile.h"
#include "foundation/config.h"
#include "foundation/file_replace.h"
#include "foundation/ini_file.h"
#include "foundation/system_error_box.h"
#include "platform/ui/menus.h"

void TOrvWin::LanguageClick(ui::TObject* sender) {
    auto* entry = dynamic_cast<ui::TMenuItem*>(sender);
    if (entry == nullptr) return;
    const std::string code = LanguageCodeOf(entry->Caption());
    if (code == AppConfig.Get(CfgLanguage)) return;

    const std::string path = ProgramIniPath();
    // Opened only to learn whether the INI file can be opened, and closed again before
    // ReplaceFileWith writes to the same path.
    TBFile existing(path, IOF_KEEP);
    const bool opened = existing.IsOpen != 0;
    existing.Close();
    bool written = false;
    if (opened) {
        // A copy, since Set may invalidate the text that Get returned.
        const std::string previous = AppConfig.Get(CfgLanguage);
        AppConfig.Set(CfgLanguage, code.c_str());
        written = ReplaceFileWith(path, IniFileText(AppConfig));
        // A file that could not be rewritten keeps the language it names.
        if (!written) AppConfig.Set(CfgLanguage, previous.c_str());
    }
    if (!written) SystemErrorBox(path.c_str(), -1);

    // Also runs after a failed write; the old language is then in force again and its texts are
    // reloaded.
    LoadCommonMessages();
    FormShow(this);
    if (UsrList != nullptr) UsrList->FormShow(UsrList);
}
