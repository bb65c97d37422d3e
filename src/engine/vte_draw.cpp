// Drawing the scene on the background image: background, fixed pictures, objects.
#include "engine/vte.h"

#include <string>

#include "foundation/messages.h"
#include "foundation/options.h"
#include "platform/ui/image.h"
#include "platform/ui/system_box.h"
#include "platform/ui/timer.h"

namespace {

void Fill(ui::TBitmap& bitmap, ui::TColor colour) {
    ui::TCanvas* canvas = bitmap.Canvas();
    canvas->Brush.Color = colour;
    canvas->Brush.Style = ui::bsSolid;
    canvas->FillRect(ui::Rect(0, 0, bitmap.Width(), bitmap.Height()));
}

// The copy mode stays set on the target canvas after the call.
void Copy(ui::TCanvas* target, const ui::TRect& to, const ui::TCanvas* source, const ui::TRect& from,
          ui::TCopyMode mode) {
    target->CopyMode = mode;
    target->CopyRect(to, source, from);
}

}  // namespace

// Ready is 0 while Step waits for a motion, so a script whose last byte has been read does not
// count as ended until that wait is over.
bool TVTE::IsAtEnd() const {
    return Ready != 0 && Script != nullptr && Script->Cursor != nullptr && Script->Offset() == Script->Size;
}

// Does nothing and returns false while Step is waiting for a motion. Otherwise it renews the
// pixels of the background first, by refilling its colour or loading its file, and then those of
// each Bmp object in drawing order.
bool TVTE::Refresh() {
    if (Ready == 0) return false;
    if (Sprite* background = BackgroundObject()) {
        if (background->HasNoFile()) {
            if (background->Bitmap) Fill(*background->Bitmap, background->Color);
        } else {
            // The name is passed as a copy, so the argument stays valid even if the call rewrites
            // BitmapName.
            background->LoadBitmap(std::string(background->BitmapName), background->X, background->Y);
        }
    }
    TArray<int>& order = ZOrder[KindBmp];
    for (unsigned i = 0; i < order.Count; ++i) {
        if (Sprite* object = ObjectAt(KindBmp, order.Items[i])) object->Reload();
    }
    return true;
}

// Paints both the off-screen bitmap and the shown image, which covers the sprites until the next
// tick redraws them. The colour is kept because Refresh refills from it. Pristine is not touched.
void TVTE::FillBackground(ui::TColor colour) {
    Sprite* background = BackgroundObject();
    if (background == nullptr || !background->Bitmap) return;
    background->Color = colour;
    Fill(*background->Bitmap, colour);
    if (Image == nullptr) return;
    ui::TCanvas* canvas = Image->Canvas();
    canvas->CopyMode = ui::SRCCOPY;
    canvas->Draw(0, 0, background->Bitmap.get());
}

void TVTE::SetBackgroundSize(int width, int height, ui::TColor colour) {
    Sprite* background = BackgroundObject();
    if (background == nullptr || !background->Bitmap) return;
    // Resizing leaves the bitmap's content unreliable, so the whole of it is filled again right
    // after.
    background->Bitmap->SetSize(width, height);
    FillBackground(colour);
}

// Puts the Pristine pixels on the shown image only. The background's Bitmap stays as it was, so
// the next RepairBackground copies Bitmap's pixels back wherever an awake object stood.
void TVTE::RestoreBackground() {
    Sprite* background = BackgroundObject();
    if (background == nullptr || !background->Pristine || Image == nullptr) return;
    ui::TCanvas* canvas = Image->Canvas();
    const ui::TBitmap* shown = Image->Picture()->Bitmap();
    const ui::TRect to = ui::Rect(0, 0, shown->Width(), shown->Height());
    const ui::TBitmap& pristine = *background->Pristine;
    Copy(canvas, to, pristine.Canvas(), ui::Rect(0, 0, pristine.Width(), pristine.Height()), ui::SRCCOPY);
}

// Stamps the object's picture into the background bitmap. RepairBackground copies from there, so
// the picture stays in the scene after the object moves on. The full rectangle is copied, without
// regard to Transparent or Mask.
void TVTE::FixSprite(Sprite* object) {
    Sprite* background = BackgroundObject();
    if (object == nullptr || !object->Bitmap || background == nullptr || !background->Bitmap) return;
    Copy(background->Bitmap->Canvas(), ui::Bounds(object->X, object->Y, object->Width, object->Height),
         object->Bitmap->Canvas(), ui::Rect(0, 0, object->Width, object->Height), ui::SRCCOPY);
}

// The slot is an index within KindBmp, as ZOrder holds it, not a position in Objects.
void TVTE::DrawSprite(int slot) {
    Sprite* object = ObjectAt(KindBmp, slot);
    if (object == nullptr || Image == nullptr) return;
    if (!object->Visible || object->Asleep || !object->Bitmap) return;
    const ui::TRect to = ui::Bounds(object->X, object->Y, object->Width, object->Height);
    const ui::TRect from = ui::Rect(0, 0, object->Width, object->Height);
    ui::TCanvas* canvas = Image->Canvas();
    if (!object->Transparent) {
        Copy(canvas, to, object->Bitmap->Canvas(), from, ui::SRCCOPY);
        return;
    }
    // A transparent object without a mask is left undrawn rather than copied as an opaque
    // rectangle.
    if (!object->Mask) {
        ReportMissingMask(*object);
        return;
    }
    canvas->CopyRectMasked(to, object->Mask->Canvas(), object->Bitmap->Canvas(), from);
}

void TVTE::ReportMissingMask(Sprite& object) {
    if (!(OptionFlags & OPT_DEBUG) || object.MaskReported) return;
    // Set before the box opens, since the object may not outlive it; it limits the report to one
    // per object.
    object.MaskReported = true;
    const std::string scriptPath = Script != nullptr ? Script->FullPath : "";
    const std::string text = Messages->Get(9, {scriptPath, std::string(object.BaseName)});
    // The object may be gone once the box closes: nothing of it is used after this.
    const bool running = Timer->Enabled();
    // The box runs its own message loop, in which the timer would go on ticking and change the
    // scene underneath. Afterwards the timer gets back its former state, so one that was stopped
    // stays stopped.
    Timer->SetEnabled(false);
    ui::ShowMessage(text);
    Timer->SetEnabled(running);
}
