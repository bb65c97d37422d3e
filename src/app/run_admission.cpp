// Whether the chosen user's run may start on this workstation: no other session holds him,
// and with a record server the user file opens there. A refused start brings the user list
// back, so that the same trainee or another can go on.
#include <string>

#include "app/orv_win.h"
#include "app/run_catalogue.h"
#include "forms/list_user.h"
#include "foundation/common_messages.h"
#include "foundation/msg_box.h"
#include "foundation/product.h"
#include "isam/isam.h"
#include "records/isam_call.h"
#include "records/record_files.h"
#include "records/rm_isam.h"
#include "records/user_session_lock.h"

bool TOrvWin::AdmitSession() {
    if (!ClaimUserSession(Run.UserRec)) return RefuseSession();
    if (!Server || UserFile == nullptr) return true;
    Server->Identify(MakeIdentification(AppProduct != nullptr ? AppProduct->NameText() : "", Run.GroupRec.NameText(),
                                        Run.UserRec.NameText()));
    const std::string remote = RemoteName(UserFile->FullPath);
    if (Server->Open(remote, ISM_EXCLUSIVE + ISM_INOUT) >= 0) return true;
    if (!DropLostServer() && WinBox != nullptr) {
        const int32_t error = Server->Frame.isr;
        std::string reason = IsamErrorText(error);
        if (reason.empty()) reason = CommonText(CmServerRefused, {error});
        const std::string text = remote + " : " + reason;
        WinBox->ShowBox(text.c_str(), CommonText(CmServerCaption).c_str(), BbOk, BiError, 0, nullptr);
    }
    return RefuseSession();
}

bool TOrvWin::RefuseSession() {
    UserSession.Release();
    if (UsrList != nullptr) UsrList->SetTag(NoRunTag);
    CommencerClick(nullptr);
    return false;
}
