// The start timer, the return to the user list and the start of a run.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/orv_win.h"
#include "app/run_catalogue.h"
#include "engine/vte.h"
#include "forms/list_user.h"
#include "forms/session_message.h"
#include "foundation/common_messages.h"
#include "foundation/config.h"
#include "foundation/history_file.h"
#include "foundation/msg_box.h"
#include "foundation/options.h"
#include "foundation/system_error_box.h"
#include "isam/isam.h"
#include "platform/runtime/files.h"
#include "platform/runtime/paths.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "records/record_access.h"
#include "records/record_files.h"
#include "records/record_paths.h"
#include "records/user_session_lock.h"

void TOrvWin::CommencerClick(ui::TObject* /*sender*/) {
    if (Timer->Enabled()) {
        Timer->SetEnabled(false);
        if ((OptionFlags & OPT_FIXEDRUN) != 0 && UsrList != nullptr) {
            // A number the tag cannot carry presets nothing.
            const bool carried = Run.UserRec.GroupId >= 0 && Run.UserRec.GroupId <= 255 && Run.UserRec.UserId >= 0 &&
                                 Run.UserRec.UserId <= 255;
            UsrList->SetTag(carried ? Run.UserRec.GroupId * 256 + Run.UserRec.UserId : NoRunTag);
        }
        if ((OptionFlags & OPT_AUTO) != 0) {
            Timer->SetInterval(static_cast<unsigned>(std::clamp(AnswerDelay, int32_t{0}, MaxAnswerDelay)) * 1000u);
            Timer->OnTimer = [this](ui::TObject* s) { AutoAnswerTimer(s); };
        }
        SetVisible(true);
    }
    Panel1->Hide();
    PanelInfo->Hide();
    StatusBar->SetSimplePanel(true);
    StatusBar->SetSimpleText(std::string());
    if (Engine) {
        Engine->Reset();
        Engine->RestoreBackground();
    }
    if (UsrList == nullptr) return;
    UsrList->MainWnd = Handle();
    if ((OptionFlags & OPT_AUTO) != 0 && (OptionFlags & (OPT_FIXEDRUN | OPT_QCONTEXT)) == 0 &&
        UsrList->Tag() != NoRunTag) {
        ui::SendMessageA(Handle(), WM_STARTSESSION, 0, 0);
        return;
    }
    // Back at the list, this workstation's user is free for any other.
    UserSession.Release();
    // A box still open (the closing question asked during the start pause) keeps the list
    // back until it is answered: the list, which stays on top, would cover it.
    ui::WhenNoModalForm([] {
        if (UsrList != nullptr) UsrList->Show();
    });
}

void TOrvWin::StartSession() {
    if (UsrList == nullptr || UsrList->Tag() == NoRunTag) return;
    const int tag = UsrList->Tag();
    const int32_t group = (tag >> 8) & 0xFF;
    const int32_t user = tag & 0xFF;
    UserRecord& u = Run.UserRec;
    u.GroupId = group;
    u.UserId = user;
    Run.GroupRec = BlankGroupRecord();
    Run.GroupRec.GroupId = group;
    if (GroupFile != nullptr) ReadGroupRecord(*GroupFile, Run.GroupRec);
    if (UserFile != nullptr) ReadUserRecord(*UserFile, u);

    if (!AdmitSession()) return;

    Run.Open(static_cast<int32_t>(std::atol(ConfigText(CfgEvaluate).c_str())));
    const std::string history = HistoryFilePath(GroupFile != nullptr ? GroupFile->Dir : std::string(), user, group);
    // Written only where a name from the configuration may lead; never into the last run's.
    if (rt::IsConfined(history))
        HistoryFile.Open(history, u.RunState != RunSetUp ? IOF_APPEND : IOF_TRUNC, IOF_SHARE_DEFAULT);
    else
        HistoryFile.Close();
    Config->SetVisible(u.OptionsAllowed != 0);
    if (Engine) Engine->SetBackgroundSize(ClientWidth(), ClientHeight() - StatusBar->Height(), ui::clWhite);

    if (u.RunState != RunSetUp) {
        RestoreScore();
    } else {
        if ((OptionFlags & OPT_AUTO) == 0 && WinBox != nullptr)
            WinBox->ShowBox(CommonText(CmWelcomeText).c_str(), CommonText(CmWelcomeCaption).c_str(), BbOk,
                            BiInformation, 0, nullptr);
        u.RunState = RunInProgress;
    }
    LoadSteps();
    RestoreContext();
    NextQuestion();
}

void TOrvWin::LoadSteps() {
    Run.SetUpSteps(ConfigText(CfgStart), (OptionFlags & OPT_DEBUG) != 0,
                   [](int32_t step) { SystemErrorBox(StepCatalogue(step).c_str(), 2); });
}
