/*
 * Loads, places, resizes, shows and saves one scene object. LoadBitmap fills the stored record
 * and, for a Bmp, keeps two pictures: Bitmap, which is cut and redrawn, and Pristine, an untouched
 * copy from which each size change paints the content back. Kind decides what a call reaches: a
 * panel acts through Control, a Bmp through its bitmap and Image, and Show and Hide treat other
 * kinds as video. The size setters return whether the target size is reached, so a caller can step
 * towards it.
 */
#include "engine/sprite.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/avi.h"
#include "foundation/config.h"
#include "foundation/name_table.h"
#include "platform/runtime/paths.h"
#include "platform/ui/graphics.h"
#include "platform/ui/image.h"
#include "platform/ui/menus.h"

ui::TImage* SceneImage = nullptr;
ui::TWinControl* SceneParent = nullptr;

namespace {

// The position of a name is the slot handed to AppConfig.Get, so this order must match the
// configuration's.
constexpr const char* SystemVariableNames[ConfigSlotCount] = {
    "LANG",   "GAZ",     "UNIT", "ID",   "EVAL", "START",  "LEVEL",      "IP",
    "IPPORT", "ROOTDIR", "DIR",  "EDIT", "FLAG", "SYMBOL", "RESOLUTION", "RAND",
};

// A picture file the scene may read: inside the allowed folders and present.
bool ReadablePicture(const std::string& path) {
    return !path.empty() && rt::IsConfined(path) && rt::IsRegularFile(path);
}

// |v|, the most negative coordinate counting as the most positive.
int32_t Magnitude(int v) { return v == INT_MIN ? INT_MAX : std::abs(v); }

// An edge kept in place: position + size - newSize, held within int32.
int32_t KeptEdge(int32_t position, int32_t size, int32_t newSize) {
    // Summed in 64 bits, because position + size can leave int32 before newSize is taken off.
    const int64_t edge = int64_t(position) + size - newSize;
    return edge > INT_MAX ? INT_MAX : (edge < INT_MIN ? INT_MIN : static_cast<int32_t>(edge));
}

}  // namespace

void CopyField(char* field, size_t size, std::string_view text) {
    if (size == 0) return;
    // One byte is kept for the NUL: "ABCDE" into a field of 4 becomes "ABC".
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// The cast limits the wipe to the plain record. The smart pointers and other members of Sprite are
// already constructed here and must not be overwritten as raw bytes.
Sprite::Sprite() { std::memset(static_cast<Data*>(this), 0, sizeof(Data)); }

// Frees the controls held by raw pointer; the bitmaps go with their unique_ptr members afterwards.
// The menu has to be fetched from Image before Image is freed.
Sprite::~Sprite() {
    if (VideoWindow != nullptr) VideoWindow->Free();
    if (Image != nullptr) {
        // The menu belongs to SceneParent; it would outlive its image otherwise.
        if (ui::TPopupMenu* menu = Image->PopupMenu()) menu->Free();
        Image->Free();
    }
    FreeMagnifier();
}

void Sprite::Init(int32_t id) {
    // Kind, Color and Script are set aside, since the wipe below clears the whole record.
    const int32_t kind = Kind;
    const int32_t color = Color;
    char script[sizeof Script];
    std::memcpy(script, Script, sizeof Script);
    std::memset(static_cast<Data*>(this), 0, sizeof(Data));
    Kind = kind;
    Color = color;
    std::memcpy(Script, script, sizeof Script);

    Id = id;
    // Needs an explicit value: MotionNone is -1, so the zero left by the wipe would not mean "no
    // motion".
    Motion = MotionNone;
    SpeedX = SpeedY = SpeedHeight = SpeedWidth = 5;
    Visible = 1;
    Transparent = 1;
    Sync = 1;
}

// Goes through the slots once, in table order. A value that itself contains a later variable is
// therefore expanded too: %DIR% inside the value of ROOTDIR is replaced, but %ROOTDIR% inside the
// value of DIR stays.
std::string Sprite::ExpandConfigVars(std::string_view text) {
    std::string result(text);
    for (int slot = 0; slot < ConfigSlotCount; ++slot) {
        // Both percent signs belong to the token, so %IP% does not match the start of %IPPORT%.
        const std::string token = std::string("%") + SystemVariableNames[slot] + "%";
        const size_t at = result.find(token);
        if (at == std::string::npos) continue;
        result.replace(at, token.size(), AppConfig.Get(slot));
    }
    if (result.size() > DataPathSize - 1) result.resize(DataPathSize - 1);
    return result;
}

// Everything that can refuse the file comes first and works on locals; the record is written only
// after that, so a failed load leaves the old picture and position intact.
bool Sprite::LoadBitmap(std::string_view path, int x, int y) {
    const std::string name(path.substr(0, DataPathSize - 1));
    const std::string expanded = ExpandConfigVars(name);
    if (!ReadablePicture(expanded)) return false;

    const bool picture = Kind == KindBackground || Kind == KindBmp;
    std::unique_ptr<ui::TBitmap> loaded;
    if (picture) {
        loaded = std::make_unique<ui::TBitmap>();
        if (!loaded->LoadFromFile(expanded)) return false;
    }

    // BitmapName keeps the name with its variables, Path the expanded one. Reload needs the former
    // to expand it anew.
    CopyField(BitmapName, name);
    CopyField(Path, expanded);
    const rt::PathParts parts = rt::SplitPath(expanded);
    CopyField(Folder, parts.drive + parts.dir);
    CopyField(BaseName, parts.name);

    // Current, target, start and previous positions all become equal, so no movement is left over
    // from the earlier picture. With x = -40 and y = 25 the object is at (40, 25) and hidden; 0
    // counts as visible.
    X = TargetX = StartX = PrevX = Magnitude(x);
    Y = TargetY = StartY = PrevY = Magnitude(y);
    Visible = (x >= 0 && y >= 0) ? 1 : 0;
    if (!picture) return true;

    Bitmap = std::move(loaded);
    if (Kind == KindBackground) {
        // A background is painted once onto the scene's image and returns here, without sizes,
        // Pristine or a mask.
        if (SceneImage != nullptr) {
            ui::TCanvas* canvas = SceneImage->Canvas();
            canvas->CopyMode = ui::SRCCOPY;
            canvas->Draw(0, 0, Bitmap.get());
        }
        return true;
    }
    Height = TargetHeight = PrevHeight = Bitmap->Height();
    Width = TargetWidth = PrevWidth = Bitmap->Width();
    if (!Pristine) Pristine = std::make_unique<ui::TBitmap>();
    // Copied at full size before any cut, as this is the only source for uncovering the picture
    // again.
    Pristine->Assign(Bitmap.get());
    // Must follow the filling of BaseName, from which the mask's path is built.
    Transparent = SetTransparent(true) ? 1 : 0;
    return true;
}

bool Sprite::Reload() {
    if (Kind != KindBackground && Kind != KindBmp) return false;
    // Passes the unexpanded name, so the configuration values of this moment decide which file is
    // read.
    return LoadBitmap(std::string(BitmapName), X, Y);
}

// Other kinds answer false, even with an empty name.
bool Sprite::HasNoFile() const { return (Kind == KindBackground || Kind == KindBmp) && BitmapName[0] == '\0'; }

// The old position is remembered for every kind, but only a panel with a control or a Bmp moves.
// The size stays as it is.
bool Sprite::SetPos(int x, int y) {
    Sync = 1;
    StartX = PrevX = X;
    StartY = PrevY = Y;
    if (Kind == KindPanel && Control != nullptr) {
        X = x;
        Y = y;
        Control->SetBounds(x, y, Control->Width(), Control->Height());
    } else if (Kind == KindBmp) {
        X = x;
        Y = y;
        if (Image != nullptr) Image->SetBounds(x, y, Image->Width(), Image->Height());
    }
    return Sync != 0;
}

// Copies one to one from the top-left corner, without scaling. That is why a smaller Bitmap shows
// a cut picture and a regrown one shows the hidden part again.
void Sprite::RestoreFromPristine() {
    if (!Bitmap || !Pristine) return;
    const ui::TRect whole = ui::Rect(0, 0, Bitmap->Width(), Bitmap->Height());
    ui::TCanvas* canvas = Bitmap->Canvas();
    canvas->CopyMode = ui::SRCCOPY;
    canvas->CopyRect(whole, Pristine->Canvas(), whole);
}

void Sprite::ApplyHeight(int height) {
    if (Kind == KindPanel && Control != nullptr) {
        Height = height;
        Control->SetHeight(height);
    } else if (Kind == KindBmp) {
        if (Bitmap) {
            Height = height;
            Bitmap->SetHeight(height);
        }
        // Uses the field, not the argument: without a Bitmap the height was not changed, and the
        // control stays at the recorded one.
        if (Image != nullptr) Image->SetHeight(Height);
        // Has to come after the resize, to fill the area that a larger height adds.
        RestoreFromPristine();
    }
}

void Sprite::ApplyWidth(int width) {
    if (Kind == KindPanel && Control != nullptr) {
        Width = width;
        Control->SetWidth(width);
    } else if (Kind == KindBmp) {
        if (Bitmap) {
            Width = width;
            Bitmap->SetWidth(width);
        }
        if (Image != nullptr) Image->SetWidth(Width);
        RestoreFromPristine();
    }
}

bool Sprite::SetHeight(int height) {
    PrevHeight = OldHeight = Height;
    ApplyHeight(height);
    return Height == TargetHeight;
}

bool Sprite::SetWidth(int width) {
    PrevWidth = OldWidth = Width;
    ApplyWidth(width);
    return Width == TargetWidth;
}

bool Sprite::SetFlat(int height) {
    // Worked out before ApplyHeight overwrites Height. With Y = 100, Height = 50 and a new height
    // of 20, Y becomes 130 and the bottom edge stays at 150.
    const int newY = KeptEdge(Y, Height, height);
    ApplyHeight(height);
    SetPos(X, newY);
    return Height == TargetHeight;
}

bool Sprite::SetNarrow(int width) {
    const int newX = KeptEdge(X, Width, width);
    ApplyWidth(width);
    SetPos(newX, Y);
    return Width == TargetWidth;
}

void Sprite::Show() {
    if (Kind == KindPanel) {
        if (Control != nullptr) Control->SetVisible(true);
    } else if (Kind == KindBmp) {
        // For a Bmp only the flag changes; Image is not touched here.
        Visible = 1;
    } else if (VideoWindow != nullptr && VideoWindow->ClipOpen) {
        VideoWindow->SetVisible(true);
    }
}

void Sprite::Hide() {
    if (Kind == KindPanel) {
        if (Control != nullptr) Control->SetVisible(false);
    } else if (Kind == KindBmp) {
        Visible = 0;
    } else if (VideoWindow != nullptr) {
        VideoWindow->SetVisible(false);
    }
}

// Does not write Transparent; the caller stores the result. Switching off leaves a loaded Mask in
// place, and a failed load keeps the previous one.
bool Sprite::SetTransparent(bool on) {
    if (on) {
        std::string maskPath = NameTable[NtMask];
        // The name table's entry must contain "%s", since replace throws when find gives npos.
        maskPath.replace(maskPath.find("%s"), 2, BaseName);
        if (!ReadablePicture(maskPath)) return false;
        auto mask = std::make_unique<ui::TBitmap>();
        if (!mask->LoadFromFile(maskPath)) return false;
        Mask = std::move(mask);
    }
    return on;
}

bool Sprite::SaveToFile(std::string_view name) {
    if ((Kind != KindBackground && Kind != KindBmp) || !Bitmap) return false;
    // An empty name saves back to the file the picture came from. A given name is used as it
    // stands, without expanding variables.
    const std::string target = name.empty() ? std::string(Path) : std::string(name);
    if (target.empty() || !rt::IsConfined(target)) return false;
    return Bitmap->SaveToFile(target);
}
