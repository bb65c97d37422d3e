// The login sequence of the user chooser: the chosen user's record, his settings, his
// identity and his password, then the run is handed to the main window.
#include <string>

#include "forms/confirm.h"
#include "forms/folder_path.h"
#include "forms/list_user.h"
#include "forms/pass.h"
#include "forms/session_message.h"
#include "foundation/common_messages.h"
#include "foundation/config.h"
#include "foundation/ini_file.h"
#include "foundation/messages.h"
#include "foundation/msg_box.h"
#include "foundation/name_table.h"
#include "foundation/options.h"
#include "records/record_access.h"
#include "records/record_files.h"
#include "records/user_session_lock.h"

namespace {

// Without a WinBox nothing is shown and the answer is mrCancel, so a question put through here
// counts as not answered with yes.
int ShowBox(const std::string& text, const std::string& caption, int16_t buttons, int16_t icon) {
    if (WinBox == nullptr) return ui::mrCancel;
    return WinBox->ShowBox(text.c_str(), caption.c_str(), buttons, icon, 0, nullptr);
}

// Applies the file when it opens and notes it in the debug text.
void ApplyNoted(const std::string& path, const char* label, std::string& debugText) {
    // A result other than 0 leaves no line in the debug text, so the text lists only the files
    // that were applied.
    if (ApplyIniFile(AppConfig, path.c_str()) != 0) return;
    debugText += label + path + "\n";
}

}  // namespace

void TUsrList::ListViewClick(ui::TObject*) {
    ui::TListItem* item = ListView->Selected();
    if (item == nullptr || UserFile == nullptr) return;

    UserRecord user = BlankUserRecord();
    // The group number comes from the label's Tag and the user number from the list item's Data;
    // both are in the record before ReadUserRecord gets it.
    user.GroupId = lblGroup->Tag();
    user.UserId = static_cast<int32_t>(item->Data());
    if (!ReadUserRecord(*UserFile, user)) {
        const std::string text = UserFile->ErrorText("%s", UserFile->FullPath.c_str());
        ShowBox(text, "<" + std::string(user.NameText()) + ">", BbOk, BiError);
        return;
    }
    // The tag carries both numbers in 8 bits; a record beyond that would start another run.
    if (!IsListedNumber(user.GroupId) || !IsListedNumber(user.UserId)) return;
    // Told before he types anything, and held while he does, so that no one else gets in.
    if (!ClaimUserSession(user)) return;

    // The settings come before the identity check because ConfirmIdentity picks its way of asking
    // by CfgCheckId, which it reads from AppConfig.
    ApplyUserSettings(user.GroupId, user.UserId);
    // A refused identity skips the password prompt. Either refusal gives back the claim made
    // above, or the user would stay held without a run.
    if (!ConfirmIdentity(user) || !CheckPassword(user)) {
        UserSession.Release();
        return;
    }

    // Group 3 and user 7 give 3 * 256 + 7 = 775. The Tag must be set before the message goes out,
    // since the main window reads the run from it.
    SetTag(user.GroupId * 256 + user.UserId);
    Close();
    ui::SendNotifyMessageA(MainWnd, WM_STARTSESSION, 0, 0);
}

bool ClaimUserSession(const UserRecord& user) {
    if (UserFile == nullptr) return true;
    // Only InUse refuses; every other result of the claim lets the login go on.
    if (UserSession.Claim(UserFile->FullPath, user.GroupId, user.UserId) != SessionClaim::InUse) return true;
    const std::string text = CommonText(CmUserElsewhere, {user.NameText()});
    ShowBox(text, CommonText(CmUserElsewhereCaption), BbOk, BiWarning);
    return false;
}

void TUsrList::ApplyUserSettings(int group, int user) {
    const std::string& folder = UserFile->Dir;
    std::string debugText;
    // The group's file goes first and the user's second, so that a value set in both ends up as
    // the user's.
    ApplyNoted(FormatFolderPath(NameTable[NtGroupIni], folder, group), "grp: ", debugText);
    ApplyNoted(FormatFolderPath(NameTable[NtUserIni], folder, user, group), "usr: ", debugText);
    debugText += std::string("lang: ") + AppConfig.Get(CfgLanguage) + "\n";
    debugText += std::string("gaz: ") + AppConfig.Get(CfgGaz) + "\n";
    debugText += std::string("unit: ") + AppConfig.Get(CfgUnit) + "\n";
    debugText += std::string("symb: ") + AppConfig.Get(CfgSymbol) + "\n";
    debugText += std::string("dir: ") + AppConfig.Get(CfgDirectory) + "\n";
    debugText += std::string("start: ") + AppConfig.Get(CfgStart) + "\n";
    debugText += std::string("rand: ") + AppConfig.Get(CfgRandom);
    if ((OptionFlags & OPT_DEBUG) != 0) ShowBox(debugText, CommonText(CmProgramBoxCaption), BbOk, BiInformation);
}

bool TUsrList::ConfirmIdentity(const UserRecord& user) {
    // A non-empty CfgCheckId asks through the EditView dialog, and without that dialog the answer
    // is no; an empty one asks a plain yes or no question.
    if (*AppConfig.Get(CfgCheckId) != '\0') {
        return EditView != nullptr && EditView->ConfirmUser(user) == ui::mrYes;
    }
    const std::string text = CommonText(CmAskIdentity, {user.NameText()});
    return ShowBox(text, lblGroup->Caption(), BbYesNo, BiQuestion) == ui::mrYes;
}

bool TUsrList::CheckPassword(const UserRecord& user) {
    const std::string stored(user.PasswordText());
    if (stored.empty()) return true;
    if (Passwd == nullptr) return false;
    // The prompt compares with this field, so it is set before each showing. mrIgnore means a
    // wrong entry and gets a box; any other result but mrOk ends the login silently.
    Passwd->StoredPassword = stored;
    const int result = Passwd->ShowModal();
    if (result == ui::mrOk) return true;
    if (result == ui::mrIgnore) ShowBox(CommonText(CmPasswordWrong), CommonText(CmPasswordCaption), BbCancel, BiError);
    return false;
}
