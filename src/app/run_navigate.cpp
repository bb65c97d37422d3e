// Next, Prev and Stop, and the step back they share with closing and the options dialog.
#include <string>

#include "app/orv_win.h"
#include "engine/vte.h"
#include "forms/list_user.h"
#include "foundation/common_messages.h"
#include "foundation/history_file.h"
#include "foundation/msg_box.h"
#include "foundation/sound.h"
#include "records/record_paths.h"
#include "records/rm_isam.h"

void TOrvWin::BitBtn1Click(ui::TObject* /*sender*/) {
    CloseDocWindow();
    NextQuestion();
}

void TOrvWin::BitBtn8Click(ui::TObject* /*sender*/) { GoBack(2, true); }

void TOrvWin::GoBack(int32_t count, bool redisplay) {
    if (!Run.IsOpen()) return;
    Run.StepBack(count);
    if (!redisplay) return;
    CloseDocWindow();
    if (Engine) {
        Engine->Reset();
        Engine->SetBackgroundSize(ClientWidth(), ClientHeight() - StatusBar->Height(), ui::clWhite);
    }
    RestoreContext();
    NextQuestion();
}

void TOrvWin::BitBtn2Click(ui::TObject* /*sender*/) {
    CloseDocWindow();
    if (WinBox == nullptr) return;
    const std::string quit = Quit->Caption().empty() ? std::string() : Quit->Caption().substr(1);
    // Anything but Yes leaves the run as it is.
    if (WinBox->ShowBox(CommonText(CmAskStop).c_str(), quit.c_str(), BbYesNo, BiQuestion, 0, nullptr) != ui::mrYes)
        return;
    PlaySoundByIndex(18, 1);
    AbandonRun();
    if (UsrList != nullptr) UsrList->SetTag(NoRunTag);
    if (!DropLostServer() && Server) {
        // The history lines written so far go with the file.
        HistoryFile.Flush();
        const std::string& folder = Run.DataFolder;
        const UserRecord& u = Run.UserRec;
        const std::string files[] = {ScoreFilePath(folder, u.UserId, u.GroupId),
                                     HistoryFilePath(folder, u.UserId, u.GroupId)};
        for (const std::string& local : files) {
            StatusBar->SetSimpleText(CommonText(CmSavedIn, {local}));
            StatusBar->Repaint();
            Server->SendFile(RemoteName(local), local);
        }
        DropLostServer();
    }
    Config->SetVisible(false);
    CommencerClick(nullptr);
}

void TOrvWin::BitBtn3Click(ui::TObject* /*sender*/) {}
void TOrvWin::BitBtn4Click(ui::TObject* /*sender*/) {}
void TOrvWin::BitBtn7Click(ui::TObject* /*sender*/) {}
void TOrvWin::SpeedButton1Click(ui::TObject* /*sender*/) {}
