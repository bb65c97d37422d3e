/*
 * Asks for a password in a modal dialog and reports through the modal result whether the entry
 * matches StoredPassword. The form's texts come from a catalogue that is opened when the form is
 * created and released when it is destroyed. A default password is read from a file at creation,
 * and a caller replaces it before showing the form. Each showing starts with an empty entry, and
 * the OK button does the comparison.
 */
#include "forms/pass.h"

#include <cctype>
#include <string_view>

#include "foundation/bfile.h"
#include "foundation/config.h"
#include "foundation/crypt.h"
#include "foundation/logerr.h"
#include "foundation/name_table.h"
#include "foundation/numeric_key.h"
#include "forms/folder_path.h"

TPasswd* Passwd = nullptr;

namespace {

// PASSWD catalogue entries.
enum PasswordText : unsigned {
    PtOkButton = 0,
    PtCancelButton = 1,
    PtCaption = 2,
    PtPrompt = 3,
};

// The key is drawn with fixed coordinates inside this square; another size would not scale it.
constexpr int PictureSize = 32;

// Only blanks and tabs at the two ends go; a text of nothing else becomes empty. The result is a
// view into the caller's text and must not outlive it.
std::string_view TrimBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string UpperCased(std::string_view text) {
    std::string upper(text);
    // toupper is undefined for negative values, which a plain char above 127 can have, hence the
    // step through unsigned char.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// A key: a round bow and a bit with two wards.
void DrawKey(ui::TBitmap& picture) {
    picture.SetSize(PictureSize, PictureSize);
    ui::TCanvas* canvas = picture.Canvas();
    canvas->Brush.Color = ui::clWhite;
    canvas->FillRect({0, 0, PictureSize, PictureSize});
    canvas->Brush.Color = ui::clOlive;
    canvas->FillRect({3, 10, 14, 21});
    canvas->FillRect({14, 14, 29, 17});
    canvas->FillRect({22, 17, 25, 22});
    canvas->FillRect({26, 17, 29, 21});
    canvas->Brush.Color = ui::clWhite;
    // The hole is painted last, over the olive bow. Its edges lie 3 pixels inside the bow's on
    // each side, which leaves a ring.
    canvas->FillRect({6, 13, 11, 18});
}

// The first line, read as every text file of the program is read.
std::string DefaultStoredPassword() {
    TLogerr file(NameTable[NtPasswordText], IOF_KEEP, '\n');
    std::string line;
    // A file that does not open or has no line gives an empty default.
    if (!file.IsOpen || !file.ReadLine(line, 0)) return "";
    return line.substr(0, TPasswd::DefaultLineMax);
}

}  // namespace

TPasswd::TPasswd(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("Passwd");
    SetBorderStyle(ui::bsDialog);
    // Its frame's close button cancels, as the Cancel button does.
    SetBorderIcons(ui::biSystemMenu);
    SetPosition(ui::poScreenCenter);
    SetClientWidth(290);
    SetClientHeight(120);

    Image1 = new ui::TImage(this);
    Image1->SetName("Image1");
    Image1->SetBounds(12, 12, PictureSize, PictureSize);
    ui::TBitmap key;
    DrawKey(key);
    Image1->Picture()->SetBitmap(&key);
    Image1->SetTransparent(true);
    Image1->SetParent(this);

    Label = new ui::TLabel(this);
    Label->SetName("Label");
    Label->Font().Style = ui::TFontStyles{ui::fsBold};
    Label->SetBounds(56, 14, 220, 16);
    Label->SetParent(this);

    Edit = new ui::TEdit(this);
    Edit->SetName("Edit");
    Edit->SetCharCase(ui::ecUpperCase);
    Edit->SetBounds(56, 40, 220, 22);
    Edit->SetParent(this);

    BitBtn1 = new ui::TBitBtn(this);
    BitBtn1->SetName("BitBtn1");
    BitBtn1->SetKind(ui::bkOK);
    BitBtn1->SetBounds(56, 80, 100, 27);
    BitBtn1->SetParent(this);
    // The OK button needs a handler because its result depends on the entry; the Cancel button
    // gets none and works by its kind alone.
    BitBtn1->OnClick = [this](ui::TObject* sender) { BitBtn1Click(sender); };

    BitBtn2 = new ui::TBitBtn(this);
    BitBtn2->SetName("BitBtn2");
    BitBtn2->SetKind(ui::bkCancel);
    BitBtn2->SetBounds(176, 80, 100, 27);
    BitBtn2->SetParent(this);

    OnCreate = [this](ui::TObject* sender) { FormCreate(sender); };
    OnDestroy = [this](ui::TObject* sender) { FormDestroy(sender); };
    OnShow = [this](ui::TObject* sender) { FormShow(sender); };
}

void TPasswd::FormCreate(ui::TObject*) {
    const std::string path = FormatFolderPath3(NameTable[NtCatalogue], AppConfig.Get(CfgLanguage), "PASSWD", "");
    // The catalogue is that of the language AppConfig holds at this moment; FormShow only reads
    // from it.
    Msgs = std::make_unique<TMessages>(path, static_cast<unsigned>(NumericKey));
    StoredPassword = DefaultStoredPassword();
    Edit->SetMaxLength(EntryMaxLength);
    Edit->SetPasswordChar('#');
}

void TPasswd::FormDestroy(ui::TObject*) { Msgs.reset(); }

void TPasswd::FormShow(ui::TObject*) {
    if (Msgs != nullptr) {
        SetCaption(Msgs->Get(PtCaption));
        Label->SetCaption(Msgs->Get(PtPrompt));
        BitBtn1->SetCaption(Msgs->Get(PtOkButton));
        BitBtn2->SetCaption(Msgs->Get(PtCancelButton));
    }
    // The entry of an earlier showing must not be left for the next user.
    Edit->SetText("");
    Edit->SetFocus();
}

void TPasswd::BitBtn1Click(ui::TObject*) {
    // An entry of " abc " is compared as "ABC". The trimmed view stays valid because UpperCased
    // copies it within the same statement.
    const std::string entry = UpperCased(TrimBlanks(Edit->Text()));
    const std::string stored = StoredPassword.substr(0, StoredPasswordMax);
    TCrypt crypt(NumericKey);
    // Scramble is applied to the stored form to get the plain text back. That text is not changed
    // to capitals, so only a password kept in capitals can match.
    const std::string plain = crypt.Scramble(stored.c_str(), static_cast<unsigned>(stored.size()));
    // A mismatch closes the dialog too; mrIgnore lets the caller tell it from a cancelled prompt.
    SetModalResult(entry == plain ? ui::mrOk : ui::mrIgnore);
}
