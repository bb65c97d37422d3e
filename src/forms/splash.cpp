/*
 * Builds a borderless window that stays on top, fills it with a picture and two centred labels,
 * and shows it during start-up. ShowStartSplash creates it, loads the picture, sets the texts and
 * paints it. From then on the window looks after itself: its timer closes it, and closing frees
 * it.
 */
#include "forms/splash.h"

#include <string>

#include "foundation/common_messages.h"
#include "foundation/messages.h"
#include "foundation/name_table.h"
#include "foundation/options.h"
#include "platform/runtime/paths.h"
#include "platform/ui/application.h"

namespace {

// "BMP\%s.BMP" with the picture's name.
std::string BitmapPath(const std::string& name) {
    // The name is put in by replacement, not by a format call, so a percent sign in it has no
    // effect. A pattern without "%s" comes back unchanged.
    std::string path = NameTable[NtBitmap];
    const size_t slot = path.find("%s");
    if (slot != std::string::npos) path.replace(slot, 2, name);
    return path;
}

}  // namespace

TWinSplash::TWinSplash(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("WinSplash");
    SetBorderStyle(ui::bsNone);
    SetBorderIcons(0);
    SetFormStyle(ui::fsStayOnTop);
    SetPosition(ui::poScreenCenter);
    SetWidth(417);
    SetHeight(292);

    Image1 = new ui::TImage(this);
    Image1->SetName("Image1");
    Image1->SetAlign(ui::alClient);
    Image1->SetStretch(true);
    Image1->SetParent(this);

    auto makeLabel = [this](const char* name, int top, int height, int pixels, ui::TFontStyles style) {
        auto* label = new ui::TLabel(this);
        label->SetName(name);
        // With automatic sizing the captions set later would change the bounds and spoil the
        // centring. The width of 401 leaves 8 pixels on each side of the 417 wide form.
        label->SetAutoSize(false);
        label->SetBounds(8, top, 401, height);
        label->SetAlignment(ui::taCenter);
        label->SetTransparent(true);
        label->SetWordWrap(true);
        label->Font().Height = -pixels;
        label->Font().Style = style;
        label->SetParent(this);
        return label;
    };
    Label1 = makeLabel("Label1", 90, 80, 32, {ui::fsBold});
    Label2 = makeLabel("Label2", 190, 50, 16, {ui::fsBold, ui::fsItalic});

    Timer1 = new ui::TTimer(this);
    Timer1->SetName("Timer1");
    Timer1->SetInterval(ShowMilliseconds);
    Timer1->OnTimer = [this](ui::TObject* sender) { Timer1Timer(sender); };

    OnClose = [this](ui::TObject* sender, ui::TCloseAction& action) { FormClose(sender, action); };
}

void TWinSplash::CreateParams(ui::TCreateParams& params) {
    // The base class fills in the style first; clearing the caption bit before that call would be
    // undone.
    ui::TForm::CreateParams(params);
    params.Style &= ~ui::WS_CAPTION;
}

void TWinSplash::Timer1Timer(ui::TObject*) { Close(); }

// caFree makes closing destroy the form, and the timer it owns goes with it, so the timer closes
// it once.
void TWinSplash::FormClose(ui::TObject*, ui::TCloseAction& action) { action = ui::caFree; }

TWinSplash* ShowStartSplash() {
    if ((OptionFlags & OPT_NOSPLASH) != 0) return nullptr;
    auto* splash = ui::NewForm<TWinSplash>(ui::Application);
    const std::string picture = BitmapPath(CommonText(CmProductPicture));
    // The picture's name comes from the catalogue: only the program's own data is read.
    if (rt::IsRegularFile(picture) && rt::IsConfined(picture)) splash->Image1->Picture()->LoadFromFile(picture);
    splash->Label1->SetCaption(ui::Application->Title());
    splash->Label2->SetCaption(CommonText(CmSplashText));
    splash->Show();
    // Update paints at once; otherwise the window would wait for paint messages while start-up is
    // still busy.
    splash->Update();
    return splash;
}
