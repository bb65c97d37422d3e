// Shared parts of the commands: the animated lists, erasing and destroying objects, names.
#include "engine/script_commands.h"

#include "foundation/config.h"
#include "foundation/name_table.h"
#include "platform/ui/image.h"
#include "platform/ui/track_bar.h"

namespace script {

namespace {

// Puts the parts in place of the %s marks from left to right. A mark with no part left is copied
// as it stands, and so is any other percent sign. Inserted text isn't scanned again, so a %s
// inside a name stays as it is.
std::string Format(const char* pattern, std::initializer_list<std::string_view> parts) {
    std::string out;
    auto part = parts.begin();
    for (const char* p = pattern; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 's' && part != parts.end()) {
            out += *part++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace

// Keeps an index at most once in the list, so the commands may call this for an object that is
// already moving.
void AddAnimated(TVTE& vte, int kind, int index) {
    TArray<int>& list = vte.Animated[kind];
    if (list.Find(index) < list.Base) list.Insert(list.Base + int(list.Count), index, 1);
}

void RemoveAnimated(TVTE& vte, int kind, int index) {
    TArray<int>& list = vte.Animated[kind];
    while (list.Remove(index) != 0) {}
}

// Copies the background's pixels over the object's rectangle in the scene image. The same
// rectangle serves as source and target, so both pictures must share one origin. Without a
// background bitmap or a scene image only the previous position is brought up to date.
void EraseObject(TVTE& vte, Sprite& object) {
    object.PrevX = object.X;
    object.PrevY = object.Y;
    Sprite* background = vte.BackgroundObject();
    if (background == nullptr || !background->Bitmap || vte.Image == nullptr) return;
    const ui::TRect area =
        ui::Rect(object.PrevX, object.PrevY, object.PrevX + object.PrevWidth, object.PrevY + object.PrevHeight);
    ui::TCanvas* canvas = vte.Image->Canvas();
    canvas->CopyMode = ui::SRCCOPY;
    canvas->CopyRect(area, background->Bitmap->Canvas(), area);
}

int GaugeOf(const TVTE& vte, int index) {
    const TArray<int>& owners = vte.GaugeObjects;
    for (unsigned i = 0; i < owners.Count; ++i)
        if (owners.Items[i] == index) return static_cast<int>(i);
    return -1;
}

// Accepts the -1 that GaugeOf gives for an object without a gauge and does nothing then. The later
// gauges move down one place, as their owners do in GaugeObjects, so equal positions still belong
// together.
void DeleteGauge(TVTE& vte, int position) {
    if (position < 0 || position >= static_cast<int>(vte.GaugeObjects.Count)) return;
    if (vte.Gauges[position] != nullptr) vte.Gauges[position]->Free();
    for (int i = position; i + 1 < MaxGauges; ++i) vte.Gauges[i] = vte.Gauges[i + 1];
    vte.Gauges[MaxGauges - 1] = nullptr;
    vte.GaugeObjects.RemoveAt(vte.GaugeObjects.Base + position);
}

void DestroyObject(TVTE& vte, int kind, int index, bool erase) {
    std::unique_ptr<Sprite>& slot = vte.Objects[SlotsPerKind * kind + index];
    RemoveAnimated(vte, kind, index);
    if (kind == KindBmp) DeleteGauge(vte, GaugeOf(vte, index));
    // Needs the object's position and size, so it must come before the slot is reset.
    if (slot != nullptr && erase) EraseObject(vte, *slot);
    slot.reset();
    // The entry is overwritten, not removed: indices of later objects also number their slots, and
    // removal would shift them.
    vte.ObjectIds[kind].SetAt(vte.ObjectIds[kind].Base + index, -1);
    vte.ZOrder[kind].Remove(index);
}

std::string PicturePath(std::string_view name) { return Format(NameTable[NtBitmap], {name}); }

std::string VideoPath(std::string_view name) { return Format(NameTable[NtVideo], {name}); }

std::string CataloguePath(std::string_view name) {
    return Format(NameTable[NtPrefixedCatalogue], {AppConfig.Get(CfgLanguage), AppConfig.Get(CfgDirectory), name});
}

}  // namespace script
