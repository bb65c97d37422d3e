/*
 * Asks for a typed name and accepts it only when it equals the name in a given record. ConfirmUser
 * lends the record to the dialog through UserRec and runs it modally. FormShow sets the texts and
 * empties the edit at each showing, and BitBtn1Click checks the entry when OK is pressed. A wrong
 * name brings an error message and leaves the dialog open for another try.
 */
#include "forms/confirm.h"

#include <string>

#include "foundation/common_messages.h"
#include "foundation/messages.h"
#include "foundation/msg_box.h"

TEditView* EditView = nullptr;

TEditView::TEditView(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("EditView");
    SetBorderStyle(ui::bsDialog);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(300);
    SetClientHeight(110);

    Label = new ui::TLabel(this);
    Label->SetName("Label");
    Label->SetBounds(16, 12, 268, 16);
    Label->SetParent(this);

    Edit = new ui::TEdit(this);
    Edit->SetName("Edit");
    Edit->SetCharCase(ui::ecUpperCase);
    Edit->SetBounds(16, 34, 268, 22);
    Edit->SetParent(this);

    BitBtn1 = new ui::TBitBtn(this);
    BitBtn1->SetName("BitBtn1");
    BitBtn1->SetKind(ui::bkOK);
    BitBtn1->SetBounds(60, 72, 85, 27);
    BitBtn1->SetParent(this);
    BitBtn1->OnClick = [this](ui::TObject* sender) { BitBtn1Click(sender); };

    BitBtn2 = new ui::TBitBtn(this);
    BitBtn2->SetName("BitBtn2");
    BitBtn2->SetKind(ui::bkCancel);
    BitBtn2->SetBounds(155, 72, 85, 27);
    BitBtn2->SetParent(this);

    OnCreate = [this](ui::TObject* sender) { FormCreate(sender); };
    OnShow = [this](ui::TObject* sender) { FormShow(sender); };
}

int TEditView::ConfirmUser(const UserRecord& user) {
    // The record is only borrowed for the modal run. With the pointer back at null afterwards,
    // BitBtn1Click can match nobody until the next call.
    UserRec = &user;
    const int result = ShowModal();
    UserRec = nullptr;
    return result == ui::mrOk ? ui::mrYes : ui::mrNo;
}

void TEditView::FormCreate(ui::TObject*) { Edit->SetMaxLength(NameMaxLength); }

void TEditView::FormShow(ui::TObject*) {
    SetCaption(CommonText(CmIdentityCaption));
    Label->SetCaption(CommonText(CmIdentityPrompt));
    BitBtn1->SetCaption(CommonText(CmConfirmButton));
    BitBtn2->SetCaption(CommonText(CmCancelButton));
    Edit->SetText("");
    Edit->SetFocus();
}

void TEditView::BitBtn1Click(ui::TObject*) {
    // The edit shows the name in capitals, so the stored one is compared in capitals too. An
    // empty entry confirms nobody, not even a record whose name field is empty.
    const std::string& typed = Edit->Text();
    if (UserRec != nullptr && !typed.empty() && typed == Edit->Cased(std::string(UserRec->NameText()))) return;
    const std::string caption = CommonText(CmIdentityFailedCaption);
    const std::string text = CommonText(CmIdentityFailed);
    if (WinBox != nullptr) WinBox->ShowBox(text.c_str(), caption.c_str(), BbOk, BiError, 0, nullptr);
    // The OK button has already set the modal result to mrOk when this handler runs. Setting it
    // back to mrNone keeps the dialog open, while the early return on a match leaves mrOk
    // standing.
    SetModalResult(ui::mrNone);
}
