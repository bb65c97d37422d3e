/*
 * Builds the main window in code: menus, question panel, explanation panel, answer slots,
 * navigation buttons, media player and timer. The constructor sets the form's properties, lets
 * BuildMenuItems and BuildLayout create the controls, and connects the form's own events last.
 * Each control's event goes through a small lambda to a member function of the window, and several
 * buttons share one handler. Much of the layout starts hidden or disabled and waits for later code
 * to turn it on. AnswerButton and AnswerLabel then give access to the answer slots by number.
 */
#include "app/orv_win.h"

#include "app/run_texts.h"
#include "engine/vte.h"
#include "forms/form_control.h"
#include "foundation/product.h"
#include "foundation/logerr.h"
#include "platform/media/media_player.h"
#include "records/rm_isam.h"
#include "records/user_log.h"

TOrvWin* OrvWin = nullptr;

namespace {

// Window colour of the stored form: black behind the scene.
constexpr ui::TColor WindowColour = 0x000000;
// The question panel takes the right 300 pixels of the default width of 1008, which leaves 708 for
// the scene image.
constexpr int PanelWidth = 300;
constexpr int AnswerTop = 120;
// Slot i, counted from 0, starts at 120 + i * 60 inside Panel1, so the sixth starts at 420. Its
// text is 56 high, which leaves a gap of 4 before the next slot.
constexpr int AnswerPitch = 60;

}  // namespace

TOrvWin::TOrvWin(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("OrvWin");
    SetPosition(ui::poScreenCenter);
    SetBorderIcons(ui::biSystemMenu | ui::biMinimize);
    // Lets the form see key presses before the focused control does; FormKeyPress, connected in
    // BuildLayout, depends on it.
    SetKeyPreview(true);
    SetColor(WindowColour);
    SetWidth(DefaultScreenWidth);
    SetHeight(DefaultScreenHeight);
    // The control pointers have no initial value in the class, so both builders must run before
    // the form's create, show and close events are connected to handlers that may use them.
    BuildMenuItems();
    BuildLayout();
    OnCreate = [this](ui::TObject* sender) { FormCreate(sender); };
    OnShow = [this](ui::TObject* sender) { FormShow(sender); };
    OnCloseQuery = [this](ui::TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
    OnClose = [this](ui::TObject* sender, ui::TCloseAction& action) { FormClose(sender, action); };
    OnDestroy = [this](ui::TObject* sender) { FormDestroy(sender); };
}

// The unique_ptr members hold classes that orv_win.h only forward-declares. Deleting them needs
// the full types, so the destructor is defined here and not in the header.
TOrvWin::~TOrvWin() = default;

void TOrvWin::BuildMenuItems() {
    MainMenu1 = new ui::TMainMenu(this);
    MainMenu1->SetName("MainMenu1");
    // Creates an entry and adds it at the end of its parent, so the order of the calls below is
    // the order of the menu. The parent must already exist: Option comes before Reset, Help before
    // Topics.
    auto item = [this](const char* name, const char* caption, ui::TMenuItem* parent) {
        auto* made = new ui::TMenuItem(this);
        made->SetName(name);
        made->SetCaption(caption);
        parent->Add(made);
        return made;
    };
    ui::TMenuItem* root = MainMenu1->Items();
    Language = item("Language", "&Language", root);
    Config = item("Config", "&Config", root);
    Option = item("Option", "&Option", root);
    Reset = item("Reset", "&Reset", Option);
    Messages = item("Messages", "&Messages", Option);
    Help = item("Help", "&Help", root);
    Topics = item("Topics", "&Topics", Help);
    // A caption of "-" makes the entry a separator line.
    N1 = item("N1", "-", Help);
    AboutMe = item("AboutMe", "&About", Help);
    Quit = item("Quit", "&Quit", root);
    // Starts hidden, but its handler is connected below all the same, so showing it later needs no
    // further wiring.
    Config->SetVisible(false);
    Reset->OnClick = [this](ui::TObject* sender) { ResetClick(sender); };
    Config->OnClick = [this](ui::TObject* sender) { ConfigClick(sender); };
    Messages->OnClick = [this](ui::TObject* sender) { MessagesClick(sender); };
    Topics->OnClick = [this](ui::TObject* sender) { TopicsClick(sender); };
    AboutMe->OnClick = [this](ui::TObject* sender) { AboutMeClick(sender); };
    Quit->OnClick = [this](ui::TObject* sender) { QuitClick(sender); };
    SetMenu(MainMenu1);
}

void TOrvWin::BuildLayout() {
    StatusBar = new ui::TStatusBar(this);
    StatusBar->SetName("StatusBar");
    StatusBar->SetParent(this);
    StatusBar->SetAlign(ui::alBottom);
    // Four panels of 120 and a last one of 300, 780 pixels in all.
    for (int i = 0; i < 5; ++i) StatusBar->Panels()->Add()->SetWidth(i == 4 ? 300 : 120);

    Image = new ui::TImage(this);
    Image->SetName("Image");
    Image->SetBounds(0, 0, DefaultScreenWidth - PanelWidth, DefaultScreenHeight - 60);
    Image->SetParent(this);

    MediaPlayer = new media::TMediaPlayer(this);
    MediaPlayer->SetName("MediaPlayer");
    MediaPlayer->SetBounds(8, 8, 253, 30);
    MediaPlayer->SetParent(this);
    // Hidden until something is to be played; MediaPlayerNotify hides it again.
    MediaPlayer->SetVisible(false);
    MediaPlayer->OnNotify = [this](ui::TObject* sender) { MediaPlayerNotify(sender); };

    Panel1 = MakeControl<ui::TPanel>(this, "Panel1", this, DefaultScreenWidth - PanelWidth, 0, PanelWidth,
                                     DefaultScreenHeight - 60);
    Panel1->SetVisible(false);
    Panel2 = MakeControl<ui::TPanel>(this, "Panel2", Panel1, 0, 0, PanelWidth, 24);
    Panel11 = MakeControl<ui::TPanel>(this, "Panel11", this, 0, 0, 80, 200);
    Panel11->SetVisible(false);
    PanelInfo = MakeControl<ui::TPanel>(this, "PanelInfo", this, 200, 200, 400, 250);
    PanelInfo->SetVisible(false);

    InfoText = MakeControl<ui::TRichEdit>(this, "InfoText", PanelInfo, 4, 4, 392, 242);
    InfoText->OnMouseDown = [this](ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y) {
        InfoTextMouseDown(sender, button, shift, x, y);
    };
    Label40 = MakeControl<ui::TRichEdit>(this, "Label40", Panel1, 4, 28, PanelWidth - 8, 88);
    // The trainee reads these texts; a caret in them would invite typing.
    InfoText->SetReadOnly(true);
    Label40->SetReadOnly(true);
    // The slots are separate members, so the loop fills them through their addresses. Both arrays
    // have six entries and AnswerSlots must not be larger; a further slot needs a member and an
    // entry here and in AnswerButton and AnswerLabel.
    ui::TRichEdit** labels[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6};
    ui::TButton** buttons[] = {&Button1, &Button2, &Button3, &Button4, &Button5, &Button6};
    for (int i = 0; i < AnswerSlots; ++i) {
        const std::string number = std::to_string(i + 1);
        const int top = AnswerTop + i * AnswerPitch;
        *labels[i] = MakeControl<ui::TRichEdit>(this, ("Label" + number).c_str(), Panel1, 40, top, PanelWidth - 44,
                                                AnswerPitch - 4);
        (*labels[i])->SetReadOnly(true);
        auto* button = new ui::TButton(this);
        button->SetName("Button" + number);
        button->SetCaption(number);
        // All answer buttons share ButtonClick, so the tag carries the slot number, counted from 1
        // as in AnswerButton.
        button->SetTag(i + 1);
        button->SetBounds(4, top, 32, 25);
        button->SetParent(Panel1);
        button->SetEnabled(false);
        button->OnClick = [this](ui::TObject* sender) { ButtonClick(sender); };
        *buttons[i] = button;
    }

    auto bitBtn = [this](const char* name, ui::TWinControl* parent, int left, int top) {
        return MakeControl<ui::TBitBtn>(this, name, parent, left, top, 75, 25);
    };
    // The navigation row sits 8 pixels below the last slot: with six slots, 120 + 6 * 60 + 8 =
    // 488.
    const int buttonTop = AnswerTop + AnswerSlots * AnswerPitch + 8;
    BitBtn8 = bitBtn("BitBtn8", Panel1, 20, buttonTop);
    BitBtn2 = bitBtn("BitBtn2", Panel1, 110, buttonTop);
    BitBtn1 = bitBtn("BitBtn1", Panel1, 200, buttonTop);
    BitBtn10 = bitBtn("BitBtn10", Panel1, 200, buttonTop + 32);
    BitBtn8->SetVisible(false);
    BitBtn1->SetEnabled(false);
    // Taken right after the buttons are placed and before anything can shift them: 110 for Stop
    // and 200 for Next. Later moves can start from these instead of adding up on the current
    // place.
    StopLeft = BitBtn2->Left();
    NextLeft = BitBtn1->Left();
    BitBtn5 = bitBtn("BitBtn5", Panel11, 2, 2);
    BitBtn6 = bitBtn("BitBtn6", Panel11, 2, 30);
    BitBtn9 = bitBtn("BitBtn9", Panel11, 2, 58);
    BitBtn3 = bitBtn("BitBtn3", Panel11, 2, 86);
    BitBtn4 = bitBtn("BitBtn4", Panel11, 2, 114);
    BitBtn7 = bitBtn("BitBtn7", Panel11, 2, 142);
    // Next, Stop and Prev each exist twice, on Panel1 and on Panel11, and both buttons of a pair
    // go to the same handler.
    for (ui::TBitBtn* next : {BitBtn1, BitBtn5}) next->OnClick = [this](ui::TObject* s) { BitBtn1Click(s); };
    for (ui::TBitBtn* stop : {BitBtn2, BitBtn6}) stop->OnClick = [this](ui::TObject* s) { BitBtn2Click(s); };
    for (ui::TBitBtn* prev : {BitBtn8, BitBtn9}) prev->OnClick = [this](ui::TObject* s) { BitBtn8Click(s); };
    BitBtn3->OnClick = [this](ui::TObject* s) { BitBtn3Click(s); };
    BitBtn4->OnClick = [this](ui::TObject* s) { BitBtn4Click(s); };
    for (ui::TBitBtn* idle : {BitBtn7, BitBtn10}) idle->OnClick = [this](ui::TObject* s) { BitBtn7Click(s); };

    SpeedButton1 = new ui::TSpeedButton(this);
    SpeedButton1->SetName("SpeedButton1");
    SpeedButton1->SetBounds(2, 170, 23, 22);
    SpeedButton1->SetParent(Panel11);
    SpeedButton1->OnClick = [this](ui::TObject* s) { SpeedButton1Click(s); };

    Label = new ui::TLabel(this);
    Label->SetName("Label");
    Label->SetParent(this);
    Label->SetVisible(false);

    Timer = new ui::TTimer(this);
    Timer->SetName("Timer");
    // Switched off before the handler is connected, so no tick can start CommencerClick while the
    // window is still being built.
    Timer->SetEnabled(false);
    Timer->SetInterval(StartTimerInterval);
    Timer->OnTimer = [this](ui::TObject* sender) { CommencerClick(sender); };
    OnKeyPress = [this](ui::TObject* sender, char& key) { FormKeyPress(sender, key); };
}

// Numbers start at 1, so 1 gives Button1 and 6 gives Button6; 0 or 7 gives null, which the caller
// has to test before use.
ui::TButton* TOrvWin::AnswerButton(int i) const {
    ui::TButton* const buttons[] = {Button1, Button2, Button3, Button4, Button5, Button6};
    return i >= 1 && i <= AnswerSlots ? buttons[i - 1] : nullptr;
}

// Must keep the same order as AnswerButton, so that one number names a button and the text beside
// it.
ui::TRichEdit* TOrvWin::AnswerLabel(int i) const {
    ui::TRichEdit* const labels[] = {Label1, Label2, Label3, Label4, Label5, Label6};
    return i >= 1 && i <= AnswerSlots ? labels[i - 1] : nullptr;
}

// Both helpers give an empty string while no product is loaded, so callers need no null test of
// their own.
std::string ProductCodeToFirstDot() { return AppProduct != nullptr ? AppProduct->CodeToFirstDot() : ""; }

std::string ProductCodeToLastDot() { return AppProduct != nullptr ? AppProduct->CodeToLastDot() : ""; }
