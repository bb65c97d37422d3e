// Construction, controls and reset of the scene engine.
#include "engine/vte.h"

#include <cstdio>
#include <string>

#include "foundation/config.h"
#include "foundation/messages.h"
#include "foundation/name_table.h"
#include "foundation/numeric_key.h"
#include "foundation/options.h"
#include "platform/media/media_player.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/timer.h"
#include "platform/ui/track_bar.h"

namespace {

// Argument formats of the VTE messages 0 to 11.
const char* const VteArgFormats[] = {
    "", "", "", "", "%s %d %s %d", "%s %d %s %s %d", "%d %s %s %d", "%d %s %s %d", "", "", "", "", nullptr,
};

}  // namespace

// The timer is created disabled and without a handler. Reset gives it its interval and OnTick but
// leaves it disabled too, so ticks begin only once a caller enables it.
TVTE::TVTE() {
    LoadCatalogue();
    RegisterCursors();
    Script = std::make_unique<TMFile>();
    Timer = new ui::TTimer(nullptr);
    Timer->SetEnabled(false);
}

// Timer and the gauges are raw pointers and need freeing by hand, while the unique_ptr members
// release themselves afterwards. The timer is stopped first so that no tick reaches an engine half
// taken down.
TVTE::~TVTE() {
    if (Timer != nullptr) {
        Timer->SetEnabled(false);
        Timer->Free();
    }
    DestroyGauges();
}

void TVTE::LoadCatalogue() {
    std::string path = NameTable[NtCatalogue];
    // Each replace takes the first %s still left, so the order counts: language first, then
    // catalogue name. The pattern must hold two %s, because replace throws std::out_of_range when
    // find returns npos.
    path.replace(path.find("%s"), 2, AppConfig.Get(CfgLanguage));
    path.replace(path.find("%s"), 2, "VTE");
    // An empty catalogue first, so that the load reports only with option D.
    Messages = std::make_unique<TMessages>(std::string_view(), 0u);
    Messages->ShowErrors = (OptionFlags & OPT_DEBUG) ? 1 : 0;
    Messages->Load(path, 0);
    if (CommonMessages != nullptr) {
        // The version packs major in bits 8 to 15 and minor in bits 0 to 7: 0x0203 gives major 2,
        // minor 3.
        const int major = static_cast<int>((CommonMessages->Version >> 8) & 0xFF);
        const int minor = static_cast<int>(CommonMessages->Version & 0xFF);
        Messages->CheckVersion(major, minor);
    }
    Messages->Modulus = static_cast<uint32_t>(NumericKey);
    Messages->SetArgFormatTable(VteArgFormats);
}

// The resource name is built from the number, so 3 looks for "curs03". A number without a cursor
// is skipped and its place in the screen's table is left alone.
void TVTE::RegisterCursors() {
    for (int n = CursorFirst; n <= CursorLast; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "curs%02d", n);
        if (ui::HCURSOR cursor = ui::LoadCursorA(nullptr, name)) ui::Screen->SetCursors(n + CursorBase, cursor);
    }
}

// Only stores the pointers. The fixed objects are built from them in CreateFixedObjects, so the
// controls have to be set before the Reset that is to create those objects.
void TVTE::SetControls(ui::TWinControl* parent, ui::TControl* panel, ui::TImage* image, media::TMediaPlayer* player) {
    SetParentControl(parent);
    SetPanelControl(panel);
    SetImage(image);
    SetPlayer(player);
}

void TVTE::Reset() {
    Timer->SetInterval(DefaultTickInterval);
    Timer->SetEnabled(false);
    Timer->OnTimer = [this](ui::TObject* sender) { OnTick(sender); };
    Ready = 1;
    DialogOpen = 0;
    WakeTick = 0;
    ReadCount = 0;
    for (TArray<int>& list : Animated) list.Clear();
    DestroyGauges();
    ClearSprites();
    Script->Close();
    // A clip in the main window's player belongs to the scene left: it ends with it, played
    // out or not, and the player goes.
    if (Player != nullptr) {
        Player->Close();
        Player->SetVisible(false);
    }

    // ClearSprites has emptied these lists, so the two ids land at index 0, the slot where the
    // fixed sprites live.
    ObjectIds[KindBackground].Insert(0, BackgroundId, 1);
    ZOrder[KindBackground].Insert(0, 0, 1);
    ObjectIds[KindPanel].Insert(0, PanelId, 1);
    ZOrder[KindPanel].Insert(0, 0, 1);
    CreateFixedObjects();
}

void TVTE::CreateFixedObjects() {
    // ClearSprites spares this slot, so a later Reset finds it filled and keeps the background as
    // it is, with its Pristine copy.
    if (Image != nullptr && Objects[0] == nullptr) {
        Sprite* background = ReplaceSlot(KindBackground, 0);
        background->Kind = KindBackground;
        background->Init(BackgroundId);
        const int width = Image->Width();
        const int height = Image->Height();
        const ui::TRect whole = ui::Rect(0, 0, width, height);
        background->Bitmap = std::make_unique<ui::TBitmap>();
        background->Bitmap->SetSize(width, height);
        background->Color = ui::RGB(255, 255, 255);
        ui::TCanvas* canvas = background->Bitmap->Canvas();
        canvas->Brush.Color = background->Color;
        canvas->Brush.Style = ui::bsSolid;
        canvas->FillRect(whole);
        // Bitmap starts as a plain white surface, while Pristine keeps the pixels the image shows
        // now, for RestoreBackground to put back.
        background->Pristine = std::make_unique<ui::TBitmap>();
        background->Pristine->SetSize(width, height);
        ui::TCanvas* pristine = background->Pristine->Canvas();
        pristine->CopyMode = ui::SRCCOPY;
        pristine->CopyRect(whole, Image->Canvas(), whole);
        SceneImage = Image;
    }
    // Slot 100 is index 0 of kind 1, so this test and PanelObject both rely on KindPanel being 1.
    if (PanelControl != nullptr && Objects[SlotsPerKind] == nullptr) {
        Sprite* panel = ReplaceSlot(KindPanel, 0);
        panel->Kind = KindPanel;
        panel->Init(PanelId);
        panel->X = panel->TargetX = PanelControl->Left();
        panel->Y = panel->TargetY = PanelControl->Top();
        panel->Height = panel->TargetHeight = PanelControl->Height();
        panel->Width = panel->TargetWidth = PanelControl->Width();
        panel->Control = PanelControl;
    }
}

void TVTE::DestroyGauges() {
    // The loop variable is a reference, so the array entry itself is nulled. A second call, such
    // as the destructor's after a Reset, then frees nothing twice.
    for (ui::TTrackBar*& gauge : Gauges) {
        if (gauge != nullptr) gauge->Free();
        gauge = nullptr;
    }
    GaugeObjects.Clear();
}
