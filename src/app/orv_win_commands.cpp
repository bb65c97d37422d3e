/*
 * Handles the menu commands for options, about box and quitting, and hides the media player when
 * it notifies. The dialogs are filled from shared objects first, and a command does nothing if one
 * it needs is missing.
 */
#include "app/orv_win.h"
#include "foundation/common_messages.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "forms/about.h"
#include "forms/user_opt.h"
#include "platform/media/media_player.h"
#include "platform/runtime/paths.h"
#include "platform/ui/application.h"

void TOrvWin::ConfigClick(ui::TObject*) {
    if (UserOption == nullptr) return;
    UserOption->GroupNo = Run.UserRec.GroupId;
    UserOption->UserNo = Run.UserRec.UserId;
    // Leaving the dialog by anything but OK changes nothing in the run.
    if (UserOption->ShowModal() != ui::mrOk) return;
    const bool answerShown = Label1->Visible();
    // Goes back by 0 only when Next is enabled and the first answer text is visible, otherwise by
    // 1.
    GoBack(BitBtn1->Enabled() && answerShown ? 0 : 1, true);
}

void TOrvWin::AboutMeClick(ui::TObject*) {
    if (Apropos == nullptr || CommonMessages == nullptr || AppProduct == nullptr) return;
    const std::string name = AppProduct->NameText();
    Apropos->SetCaption(CommonMessages->Get(CmAboutCaption, {name}));
    Apropos->Label1->SetCaption(CommonMessages->Get(CmVersionTitle, {name, 4, 7}));
    const std::string picture =
        std::string("BMP\\") + CommonMessages->Get(CmProductPicture, {ProductCodeToFirstDot()}) + ".BMP";
    // Without the picture file the about box still opens.
    if (rt::IsRegularFile(picture)) Apropos->Image1->Picture()->LoadFromFile(picture);
    Apropos->ShowModal();
}

void TOrvWin::QuitClick(ui::TObject*) { Close(); }

void TOrvWin::MediaPlayerNotify(ui::TObject*) { MediaPlayer->SetVisible(false); }
