// The password prompt: the entry is compared with a stored password, which is kept in the
// scrambled form the user files hold.
#pragma once

#include <memory>
#include <string>

#include "foundation/messages.h"
#include "platform/ui/bit_btn.h"
#include "platform/ui/edit.h"
#include "platform/ui/form.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

class TPasswd : public ui::TForm {
public:
    static constexpr int EntryMaxLength = 40;
    // Longest stored password tested; a longer one is cut here.
    static constexpr size_t StoredPasswordMax = 43;
    // Longest line taken from the default password file.
    static constexpr int DefaultLineMax = 39;

    explicit TPasswd(ui::TComponent* owner);

    void FormCreate(ui::TObject* sender);
    void FormDestroy(ui::TObject* sender);
    void FormShow(ui::TObject* sender);
    // Modal result 1 when the entry matches, 5 when it does not.
    void BitBtn1Click(ui::TObject* sender);

    ui::TLabel* Label;
    ui::TImage* Image1;
    ui::TEdit* Edit;
    ui::TBitBtn* BitBtn1;
    ui::TBitBtn* BitBtn2;
    std::unique_ptr<TMessages> Msgs;
    // Scrambled, as stored; set by the caller before each showing.
    std::string StoredPassword;
};

extern TPasswd* Passwd;
