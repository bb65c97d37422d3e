// Identity confirmation: the trainee types his name, which must equal the name of the user
// record being admitted.
#pragma once

#include "platform/ui/bit_btn.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "records/training_records.h"

class TEditView : public ui::TForm {
public:
    // A whole stored name: the record's field holds 23 characters and its NUL.
    static constexpr int NameMaxLength = static_cast<int>(sizeof(UserRecord::Name)) - 1;

    explicit TEditView(ui::TComponent* owner);

    // 6 (yes) when the dialog closed with OK, else 7 (no). The record must outlive the call.
    int ConfirmUser(const UserRecord& user);

    void FormCreate(ui::TObject* sender);
    void FormShow(ui::TObject* sender);
    void BitBtn1Click(ui::TObject* sender);

    ui::TLabel* Label;
    ui::TEdit* Edit;
    ui::TBitBtn* BitBtn1;
    ui::TBitBtn* BitBtn2;
    const UserRecord* UserRec = nullptr;
};

extern TEditView* EditView;
