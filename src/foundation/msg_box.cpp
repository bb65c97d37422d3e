/*
 * Runs one reusable form as a modal message box and as a picture viewer. The constructor builds
 * the controls and connects the events, and FormCreate then loads the texts, the sound names and
 * the icon pictures. ShowBox measures the text, sizes the label, derives frame, window and buttons
 * from it, chooses picture and sound, and enters the modal loop last. Since the same controls
 * serve one call after another, sizes and visible buttons of the previous box are reset before new
 * ones are set. Closing plays a sound, and FormDestroy releases the loaded data.
 */
#include "foundation/msg_box.h"

#include <vector>

#include "foundation/config.h"
#include "foundation/messages.h"
#include "foundation/name_table.h"
#include "foundation/numeric_key.h"
#include "foundation/options.h"
#include "foundation/sound.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/text_pieces.h"
#include "platform/ui/application.h"
#include "platform/ui/bevel.h"
#include "platform/ui/bit_btn.h"
#include "platform/ui/cursors.h"
#include "platform/ui/graphics.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/messages.h"
#include "platform/ui/system_box.h"
#include "platform/ui/timer.h"

TWinBox* WinBox = nullptr;

namespace {

constexpr int LabelWidth = 215;
constexpr int LabelHeight = 40;
// An exclusive limit: a line this wide or wider does not stretch the label and is left to word
// wrap.
constexpr int WidestLine = 550;
constexpr int ButtonWidth = 73;
constexpr int ButtonGap = 15;
constexpr int PairShift = 30;
constexpr int IconSize = 32;

// A pattern of the name table with its "%s" slots filled in order.
std::string FillPattern(const char* pattern, std::initializer_list<std::string_view> parts) {
    std::string out = pattern;
    size_t from = 0;
    for (std::string_view part : parts) {
        const size_t slot = out.find("%s", from);
        // Surplus parts are dropped, while slots without a part stay in the result as "%s".
        if (slot == std::string::npos) break;
        out.replace(slot, 2, part);
        // Searching goes on behind the inserted part, so a "%s" inside it is not filled: "a%sb%s"
        // with "x%s" and "y" gives "ax%sby".
        from = slot + part.size();
    }
    return out;
}

std::string BitmapPath(const char* name) { return FillPattern(NameTable[NtBitmap], {name != nullptr ? name : ""}); }

// The picture a new box shows until an icon is chosen.
void DrawBuiltInPicture(ui::TBitmap& bitmap) {
    bitmap.SetSize(IconSize, IconSize);
    ui::TCanvas& canvas = *bitmap.Canvas();
    canvas.Brush.Color = ui::clBtnFace;
    canvas.FillRect(ui::Rect(0, 0, IconSize, IconSize));
    canvas.Brush.Color = ui::clNavy;
    canvas.FillRect(ui::Rect(4, 4, IconSize - 4, IconSize - 4));
    // A bar 4 wide and 12 high above a 4 by 4 dot forms an exclamation mark.
    canvas.Brush.Color = ui::clWhite;
    canvas.FillRect(ui::Rect(14, 8, 18, 20));
    canvas.FillRect(ui::Rect(14, 22, 18, 26));
}

}  // namespace

std::string MsgBoxCataloguePath() {
    return FillPattern(NameTable[NtCatalogue], {AppConfig.Get(CfgLanguage), "MSGBOX"});
}

TWinBox::TWinBox(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("WinBox");
    SetCaption("WinBox");
    SetBorderStyle(ui::bsDialog);
    SetBorderIcons(0);
    SetFormStyle(ui::fsStayOnTop);
    SetKeyPreview(true);
    SetPosition(ui::poScreenCenter);
    Font().Name = "MS Sans Serif";
    Font().Height = -11;
    SetClientWidth(281);
    SetClientHeight(112);

    Bevel = new ui::TBevel(this);
    Bevel->SetName("Bevel");
    Bevel->SetShape(ui::bsFrame);
    Bevel->SetBounds(8, 8, 265, 57);
    Bevel->SetParent(this);

    Image = new ui::TImage(this);
    Image->SetName("Image");
    Image->SetBounds(10, 15, 36, 37);
    Image->SetAutoSize(true);
    Image->SetTransparent(true);
    ui::TBitmap builtIn;
    DrawBuiltInPicture(builtIn);
    Image->Picture()->SetBitmap(&builtIn);
    Image->SetParent(this);

    Label = new ui::TLabel(this);
    Label->SetName("Label");
    Label->SetAutoSize(false);
    Label->SetBounds(50, 15, LabelWidth, 42);
    Label->SetAlignment(ui::taCenter);
    Label->SetTransparent(true);
    Label->SetWordWrap(true);
    Label->SetParent(this);

    // Buttons start hidden; SetButton or ShowPicture makes visible the ones a box needs.
    auto makeButton = [this](const char* name, int left, bool isDefault) {
        auto* button = new ui::TBitBtn(this);
        button->SetName(name);
        button->SetBounds(left, 74, ButtonWidth, 25);
        button->SetCursor(ui::crHandPoint);
        button->SetDefault(isDefault);
        button->SetVisible(false);
        button->SetParent(this);
        return button;
    };
    BitBtn1 = makeButton("BitBtn1", 105, false);
    BitBtn2 = makeButton("BitBtn2", 15, true);
    BitBtn3 = makeButton("BitBtn3", 195, false);

    Timer = new ui::TTimer(this);
    Timer->SetName("Timer");
    // Stays off until it is enabled from elsewhere; TimerTimer then makes it fire just once.
    Timer->SetEnabled(false);
    Timer->SetInterval(2000);
    Timer->OnTimer = [this](ui::TObject* sender) { TimerTimer(sender); };

    OnCreate = [this](ui::TObject* sender) { FormCreate(sender); };
    OnShow = [this](ui::TObject* sender) { FormShow(sender); };
    OnClose = [this](ui::TObject* sender, ui::TCloseAction& action) { FormClose(sender, action); };
    OnDestroy = [this](ui::TObject* sender) { FormDestroy(sender); };
}

TWinBox::~TWinBox() {
    // Clears the global only if it refers to this box, so destroying a second box leaves the
    // shared one reachable.
    if (WinBox == this) WinBox = nullptr;
}

void TWinBox::LoadTexts(const std::string& path) {
    if (!Texts) Texts = std::make_unique<TMessages>(0u);
    Texts->Load(path, 0);
    // Load overwrites Modulus with its argument, so the key has to be set afterwards. Loading thus
    // runs without the check, and texts read later are held against their check sums.
    Texts->Modulus = NumericKey;
}

// Texts comes first because the icon file names are read from it. The image still shows the
// built-in picture at this point, so that is what an icon with no usable file falls back to.
void TWinBox::FormCreate(ui::TObject*) {
    LoadTexts(MsgBoxCataloguePath());
    Sounds = std::make_unique<TMessages>(SoundTablePath, 0u);
    Sounds->Modulus = NumericKey;
    // The sound names are copied after Modulus is set, so they are checked as they are copied and
    // later served from memory.
    Sounds->AddAllOverlays();
    QuestionIcon = LoadBitmap(Texts->Get(MbtQuestionPicture));
    WarningIcon = LoadBitmap(Texts->Get(MbtWarningPicture));
    ErrorIcon = LoadBitmap(Texts->Get(MbtErrorPicture));
    InfoIcon = LoadBitmap(Texts->Get(MbtInfoPicture));
    MarginHeight = 17;
    MarginWidth = 51;
    Silent = 0;
}

std::unique_ptr<ui::TBitmap> TWinBox::LoadBitmap(const char* name) {
    // The name may be the catalogue's buffer: take the path before anything else reads.
    const std::string path = BitmapPath(name);
    auto bitmap = std::make_unique<ui::TBitmap>();
    // A missing or unreadable file gives a copy of the picture now shown, or an empty bitmap if
    // there is none; the result is never null.
    if (!rt::IsRegularFile(path) || !bitmap->LoadFromFile(path)) {
        if (Image->Picture()->Bitmap() != nullptr) bitmap->Assign(Image->Picture()->Bitmap());
    }
    return bitmap;
}

void TWinBox::SetButton(ui::TBitBtn* button, int kind, unsigned text) {
    button->SetKind(static_cast<ui::TBitBtnKind>(kind));
    // Set after the kind, so that the catalogue's caption is the last one written.
    button->SetCaption(Texts->Get(text));
    button->SetVisible(true);
}

int TWinBox::ShowBox(const char* text, const char* caption, int16_t buttons, int16_t icon, unsigned soundEntry,
                     const char* pictureName) {
    // A box that is already open keeps its contents; the form layer refuses the second loop.
    if (Modal()) return ShowModal();
    // Copied before the catalogue is touched, because the text may lie in the buffer that loading
    // or the next Get overwrites.
    const std::string shown = text != nullptr ? text : "";
    SetCaption(caption != nullptr ? caption : "");

    const std::string path = MsgBoxCataloguePath();
    // Texts is null before FormCreate and again after FormDestroy.
    if (!Texts) LoadTexts(path);
    Texts->ShowErrors = (OptionFlags & OPT_DEBUG) ? 1 : 0;
    // The path depends on the current language, so a language change reloads the texts here. Path
    // is recorded even when a load fails, so a missing catalogue is not tried again for each box.
    if (path != Texts->Path) {
        LoadTexts(path);
        Texts->AddAllOverlays();
    }

    // The steps below only enlarge the label, so it must start from its smallest size or it would
    // keep that of an earlier, longer text. ShowPicture also leaves the image moved and perhaps
    // stretched.
    Label->SetHeight(LabelHeight);
    Label->SetWidth(LabelWidth);
    Image->SetAutoSize(true);
    Image->SetTop(15);
    Image->SetLeft(10);
    Image->SetStretch(false);

    // Lines end at LF; a final empty piece is no line.
    const std::vector<std::string> lines = rt::SplitPieces(shown, '\n');
    ui::TCanvas& canvas = *Label->Canvas();
    for (const std::string& line : lines) {
        const int w = canvas.TextWidth(line);
        // The widest line below the limit decides: lines of 300 and 700 pixels give a label of
        // 300.
        if (w > Label->Width() && w < WidestLine) Label->SetWidth(w);
    }
    Bevel->SetWidth(Label->Width() + MarginWidth);
    int rows = 0;
    // Estimates the wrapped rows: in a label of 300, a line of 700 counts 700 / 300 + 1 = 3, one
    // of exactly 300 counts 2, and an empty line counts 1.
    for (const std::string& line : lines) rows += canvas.TextWidth(line) / Label->Width() + 1;
    const int h = canvas.TextHeight("Wg") * rows;
    if (h > Label->Height()) Label->SetHeight(h);
    Label->SetCaption(shown);

    // With the label at 40 high the frame gets 40 + 17 = 57 and the window 57 + 16 = 73. A button
    // row adds 25 + 8, making 106.
    Bevel->SetHeight(Label->Height() + MarginHeight);
    SetClientWidth(Bevel->Width() + 2 * Bevel->Left());
    int clientHeight = Bevel->Height() + 2 * Bevel->Top();
    if (buttons != BbNone) clientHeight += BitBtn1->Height() + Bevel->Top();
    SetClientHeight(clientHeight);

    for (ui::TBitBtn* button : {BitBtn1, BitBtn2, BitBtn3}) {
        button->SetVisible(false);
        button->SetTop(Label->Height() + 34);
    }
    // The middle button is centred and the others are placed from it: at a client width of 282 and
    // buttons 73 wide, the left edges are 105, 17 and 193.
    BitBtn1->SetLeft(ClientWidth() / 2 - BitBtn1->Width() / 2);
    BitBtn2->SetLeft(BitBtn1->Left() - BitBtn2->Width() - ButtonGap);
    BitBtn3->SetLeft(BitBtn1->Left() + BitBtn2->Width() + ButtonGap);
    for (ui::TBitBtn* button : {BitBtn1, BitBtn2, BitBtn3}) button->SetWidth(ButtonWidth);

    switch (buttons) {
    case BbYes: SetButton(BitBtn1, ui::bkYes, MbtYes); break;
    case BbNo: SetButton(BitBtn1, ui::bkNo, MbtNo); break;
    case BbOk: SetButton(BitBtn1, ui::bkOK, MbtOk); break;
    case BbIgnore: SetButton(BitBtn1, ui::bkIgnore, MbtIgnore); break;
    case BbCancel: SetButton(BitBtn1, ui::bkCancel, MbtCancel); break;
    case BbRetry: SetButton(BitBtn1, ui::bkRetry, MbtRetry); break;
    case BbAbort: SetButton(BitBtn1, ui::bkAbort, MbtAbort); break;
    case BbYesNo:
        SetButton(BitBtn2, ui::bkYes, MbtYes);
        SetButton(BitBtn3, ui::bkNo, MbtNo);
        break;
    case BbOkCancel:
        SetButton(BitBtn2, ui::bkOK, MbtOk);
        SetButton(BitBtn3, ui::bkCancel, MbtCancel);
        break;
    case BbYesNoCancel:
        SetButton(BitBtn2, ui::bkYes, MbtYes);
        SetButton(BitBtn1, ui::bkNo, MbtNo);
        SetButton(BitBtn3, ui::bkCancel, MbtCancel);
        break;
    case BbAbortRetryIgnore:
        SetButton(BitBtn2, ui::bkAbort, MbtAbort);
        SetButton(BitBtn1, ui::bkRetry, MbtRetry);
        SetButton(BitBtn3, ui::bkIgnore, MbtIgnore);
        break;
    // An unknown kind shows no button, although the window height already includes the button row.
    default: break;
    }
    // With the middle button hidden, the outer two move 30 inwards each: from 17 and 193 to 47 and
    // 163, which narrows the gap from 103 to 43.
    if (buttons == BbYesNo || buttons == BbOkCancel) {
        BitBtn2->SetLeft(BitBtn2->Left() + PairShift);
        BitBtn3->SetLeft(BitBtn3->Left() - PairShift);
    }

    std::string soundName;
    const ui::TBitmap* iconPicture = nullptr;
    unsigned iconSound = 0;
    switch (icon) {
    case BiError:
        iconPicture = ErrorIcon.get();
        iconSound = 5;
        break;
    case BiQuestion:
        iconPicture = QuestionIcon.get();
        iconSound = 4;
        break;
    case BiWarning:
        iconPicture = WarningIcon.get();
        iconSound = 3;
        break;
    case BiInformation:
        iconPicture = InfoIcon.get();
        iconSound = 6;
        break;
    // Without an icon the image keeps the picture of the previous box, unless pictureName replaces
    // it below.
    default: break;
    }
    if (iconPicture != nullptr) Image->Picture()->SetBitmap(iconPicture);
    if (iconSound != 0 && Sounds) soundName = Sounds->Get(iconSound);
    // Runs after the icon is set, so a picture file that cannot be loaded falls back to a copy of
    // that icon.
    if (pictureName != nullptr) {
        const std::unique_ptr<ui::TBitmap> picture = LoadBitmap(pictureName);
        Image->Picture()->SetBitmap(picture.get());
    }
    // An explicit entry overrides the icon's sound. It is played before ShowModal, which does not
    // return until the box is closed.
    if (soundEntry != 0 && Sounds) soundName = Sounds->Get(soundEntry);
    if (!Silent && !soundName.empty()) PlaySoundFile(soundName.c_str(), 1);

    const int result = ShowModal();
    // A place chosen through SetBoxPosition holds for one box only; the next is centred again.
    SetPosition(ui::poScreenCenter);
    return result;
}

// The middle button takes the focus when it is shown, so Yes/No/Cancel starts on No, while a pair
// starts on its left button.
void TWinBox::FormShow(ui::TObject*) {
    if (BitBtn1->Visible() && BitBtn1->Enabled())
        SetActiveControl(BitBtn1);
    else if (BitBtn2->Visible() && BitBtn2->Enabled())
        SetActiveControl(BitBtn2);
}

void TWinBox::FormClose(ui::TObject*, ui::TCloseAction&) {
    ui::SendMessageA(ui::HWND_BROADCAST, ui::WM_PAINT, 0, 0);
    if (!Silent) PlaySoundByIndex(CloseBoxSound, 1);
}

// Later calls must cope with null members: ShowBox and ShowPicture load Texts again, and ShowBox
// skips its sounds when Sounds is gone.
void TWinBox::FormDestroy(ui::TObject*) {
    Sounds.reset();
    Texts.reset();
    QuestionIcon.reset();
    WarningIcon.reset();
    ErrorIcon.reset();
    InfoIcon.reset();
}

void TWinBox::TimerTimer(ui::TObject*) {
    // A box with a pair of buttons has this one hidden, so nothing is pressed there, but the timer
    // is still switched off.
    if (BitBtn1->Visible()) BitBtn1->Click();
    Timer->SetEnabled(false);
}

void TWinBox::ShowPicture(const char* name, int height, int width) {
    if (!Texts) LoadTexts(MsgBoxCataloguePath());
    Texts->Modulus = NumericKey;
    const std::string path = BitmapPath(name);
    if (rt::IsRegularFile(path)) {
        Image->Picture()->LoadFromFile(path);
    } else {
        // The box still opens after this message, with the picture the image already had.
        const std::string text = Texts->Get(MbtMissingPicture, {path});
        ui::Application->MessageBox(text, "MSGBOX", ui::MB_ICONERROR);
    }
    Image->SetAutoSize(true);
    Image->SetLeft(0);
    Image->SetTop(0);
    // One non-zero value is enough to set both sizes, so a caller who wants scaling must pass
    // both.
    if (height != 0 || width != 0) {
        Image->SetHeight(height);
        Image->SetWidth(width);
        Image->SetAutoSize(false);
        Image->SetStretch(true);
    }
    BitBtn1->SetKind(ui::bkOK);
    BitBtn1->SetVisible(true);
    BitBtn1->SetCaption(Texts->Get(MbtOk));
    // Keeps the button inside a narrow picture: at 50 wide it becomes 46 and starts at (50 - 46 -
    // 1) / 2 = 1.
    if (Image->Width() <= BitBtn1->Width()) BitBtn1->SetWidth(Image->Width() - 4);
    BitBtn1->SetLeft((Image->Width() - BitBtn1->Width() - 1) / 2);
    BitBtn1->SetTop(Image->Height() + 5);
    SetCaption("");
    SetPosition(ui::poScreenCenter);
    SetClientWidth(Image->Width());
    SetClientHeight(Image->Height() + BitBtn1->Height() + 35);
    ShowModal();
}

void TWinBox::ShowPictureScaled(const char* name, float factor) {
    const std::string path = BitmapPath(name);
    if (rt::IsRegularFile(path)) {
        // The file is loaded at its natural size first, because the factor is applied to the
        // image's current measurements. Products are truncated, so 33 at 0.5 gives 16, and if both
        // reach 0 ShowPicture keeps the natural size.
        Image->SetAutoSize(true);
        Image->Picture()->LoadFromFile(path);
    }
    ShowPicture(name, static_cast<int>(static_cast<float>(Image->Height()) * factor),
                static_cast<int>(static_cast<float>(Image->Width()) * factor));
}

void TWinBox::SetBoxPosition(int x, int y, int dx, int dy) {
    // Without this the form would be centred and ignore the corner set here. ShowPicture centres
    // its window itself, so the position does not reach it.
    SetPosition(ui::poDesigned);
    SetLeft(x + dx);
    SetTop(y + dy);
}
