// What a scene object shows through controls: cursor, hint, image with its pop-up menu,
// magnifier.
#include <cstdio>
#include <string>

#include "engine/scene_messages.h"
#include "engine/sprite.h"
#include "platform/runtime/paths.h"
#include "platform/ui/image.h"
#include "platform/ui/menus.h"
#include "platform/ui/messages.h"
#include "platform/ui/panel.h"

namespace {

// A fixed cursor name of the script and the index it stands for.
struct NamedCursor {
    const char* Name;
    int Index;
};
constexpr NamedCursor NamedCursors[] = {
    {"DEFAULT", ui::crDefault}, {"ARROW", ui::crArrow},   {"HOURGLASS", ui::crHourGlass},
    {"CROSS", ui::crCross},     {"NODROP", ui::crNoDrop},
};

}  // namespace

// Tries the fixed names first, by exact and case-sensitive match, then the numbered form. "curs07"
// gives n = 7 and the index 7 + CursorBase.
bool Sprite::SetCursor(std::string_view name) {
    for (const NamedCursor& named : NamedCursors) {
        if (name == named.Name) return SetCursorIndex(named.Index);
    }
    // sscanf needs a NUL-ended string, which a string_view does not promise.
    const std::string text(name);
    int n = 0;
    if (std::sscanf(text.c_str(), "curs%02d", &n) != 1 || n < CursorFirst || n > CursorLast) return false;
    return SetCursorIndex(n + CursorBase);
}

bool Sprite::SetCursorIndex(int index) {
    // Refused before anything is stored, so the earlier cursor stays.
    if (index > LastCursorIndex) return false;
    Cursor = index;
    if (Kind == KindPanel && Control != nullptr) Control->SetCursor(index);
    if (Kind == KindBmp && Image != nullptr) Image->SetCursor(index);
    return true;
}

// Also switches the hint on. The record keeps the text cut to its field, while the control
// receives it in full.
void Sprite::SetHint(std::string_view text) {
    CopyField(Hint, text);
    SetShowHint(true);
    if (Kind == KindPanel && Control != nullptr) Control->SetHint(std::string(text));
    if (Kind == KindBmp && Image != nullptr) Image->SetHint(std::string(text));
}

void Sprite::SetShowHint(bool on) {
    ShowHint = on ? 1 : 0;
    if (Kind == KindPanel && Control != nullptr) Control->SetShowHint(on);
    if (Kind == KindBmp && Image != nullptr) Image->SetShowHint(on);
}

// Does nothing when the image exists. SceneParent and the object's position and size must be set
// beforehand.
void Sprite::CreateImage() {
    if (Image != nullptr) return;
    Image = new ui::TImage(SceneParent);
    auto* menu = new ui::TPopupMenu(SceneParent);
    menu->SetAutoHotkeys(ui::maManual);
    // The handler holds this, so the menu must not outlive the sprite; the destructor frees it.
    menu->OnPopup = [this](ui::TObject* sender) { MenuClick(sender); };
    Image->SetPopupMenu(menu);
    Image->SetVisible(true);
    Image->SetTransparent(true);
    // -1 stands until MenuClick stores a choice.
    Image->SetTag(-1);
    Image->SetBounds(X, Y, Width, Height);
}

// Turns the clicked item into a number in Image's tag and notifies the scene. A sender that is not
// among the items changes nothing.
void Sprite::MenuClick(ui::TObject* sender) {
    if (Image == nullptr) return;
    ui::TPopupMenu* menu = Image->PopupMenu();
    if (menu == nullptr) return;
    ui::SendMessageA(menu->WindowHandle(), ui::WM_PAINT, 0, 0);
    ui::SendMessageA(menu->Handle(), ui::WM_PAINT, 0, 0);
    ui::TMenuItem* items = menu->Items();
    int separators = 0;
    for (int i = 0; i < items->Count(); ++i) {
        ui::TMenuItem* item = items->Items(i);
        if (item->IsLine()) ++separators;
        if (item != sender) continue;
        // Separators and the first item are not counted. In the menu title, A, line, B, the item B
        // has i = 3 and one separator, giving 1; A gives 0 and the title -1.
        Image->SetTag(i - separators - 1);
        // The message carries no data, so the tag has to be written before it is sent.
        if (SceneParent != nullptr) ui::SendNotifyMessageA(SceneParent->Handle(), WM_SCENECLICK, 0, 0);
        return;
    }
}

void Sprite::ZoomMouseDown(ui::TObject*, ui::TMouseButton button, ui::TShiftState, int x, int y) {
    if (button != ui::mbLeft || SceneParent == nullptr) return;
    // A second press without a release in between would otherwise lose the pointer to the first
    // panel.
    FreeMagnifier();
    Magnifier = new ui::TPanel(SceneParent);
    Magnifier->SetBounds(x, y, ZoomWidth, ZoomHeight);
    Magnifier->SetEnabled(true);
    Magnifier->SetVisible(true);
    Magnifier->SetParent(SceneParent);
    const std::string zoomName(ZoomName);
    // Without a usable picture the panel stays up empty, until the button is released.
    if (zoomName.empty() || !rt::IsConfined(zoomName) || !rt::IsRegularFile(zoomName)) return;
    // A child control goes with its panel.
    auto* picture = new ui::TImage(nullptr);
    picture->SetAutoSize(false);
    picture->SetStretch(true);
    picture->SetAlign(ui::alClient);
    picture->Picture()->LoadFromFile(zoomName);
    picture->SetParent(Magnifier);
}

void Sprite::ZoomMouseUp(ui::TObject*, ui::TMouseButton button, ui::TShiftState, int, int) {
    if (button == ui::mbLeft) FreeMagnifier();
}

// Clearing the pointer makes repeated calls harmless: mouse up, the next mouse down and the
// destructor all come through here.
void Sprite::FreeMagnifier() {
    if (Magnifier == nullptr) return;
    Magnifier->Free();
    Magnifier = nullptr;
}
