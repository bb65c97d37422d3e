// One scene object: its stored record (Data) and the pictures and controls it lives by.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/data.h"
#include "platform/ui/control.h"

namespace ui {
class TBitmap;
class TImage;
class TPanel;
}  // namespace ui

class TAVIview;

// The scene's background image, set when the engine makes its Background object.
extern ui::TImage* SceneImage;
// Owner and parent of every control the objects make, receiver of WM_SCENECLICK; set once,
// when the first object other than Background and Panel is made.
extern ui::TWinControl* SceneParent;

// Motions (the opcode of the command that runs them).
enum SceneMotion : int32_t {
    MotionNone = -1,
    MotionMoveTo = 3,
    MotionMoveY = 4,
    MotionMoveX = 5,
    MotionHeight = 10,
    MotionWidth = 11,
    MotionFlat = 12,
    MotionNarrow = 13,
    MotionMetrixLin = 35,
    MotionMetrixExp = 36,
    MotionAlea = 38,
    MotionBlink = 51,
    MotionBlinkFrames = 52,
};

inline constexpr int SpriteDigitCount = 15;
// Digit pictures of a numeric display: 0..9, then these.
inline constexpr int DigitPoint = 10;
inline constexpr int DigitMinus = 11;
inline constexpr int DigitBlank = 12;

class Sprite : public Data {
public:
    Sprite();
    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // Defaults for a new object; Kind, Script and Color stay as the creator set them.
    void Init(int32_t id);

    // Loads a picture (Background and Bmp) or takes a file name (other kinds). A missing,
    // unreadable or unconfined file changes nothing and gives false. A negative coordinate
    // places the object at its absolute value, hidden.
    bool LoadBitmap(std::string_view path, int x, int y);
    bool Reload();
    bool HasNoFile() const;

    bool SetPos(int x, int y);
    // Cut or uncover the picture from its top-left corner; true when the target is reached.
    bool SetHeight(int height);
    bool SetWidth(int width);
    // The same, keeping the bottom (SetFlat) or right (SetNarrow) edge in place.
    bool SetFlat(int height);
    bool SetNarrow(int width);

    void Show();
    void Hide();

    // "DEFAULT", "ARROW", "HOURGLASS", "CROSS", "NODROP" or "cursNN" (NN 1..50); any other
    // name is refused.
    bool SetCursor(std::string_view name);
    bool SetCursorIndex(int index);
    void SetHint(std::string_view text);
    void SetShowHint(bool on);

    // Loads BMP\MASK\<BaseName>.BMP when on; the result is the transparency to keep (0 when
    // the mask is missing).
    bool SetTransparent(bool on);
    bool SaveToFile(std::string_view name);

    // %LANG% ... %RAND%: the first occurrence of each replaced by its configuration value;
    // the result is cut to a path's length.
    static std::string ExpandConfigVars(std::string_view text);

    int LoadDigits(std::string_view base, std::string_view characters);
    void DrawValue();
    uint8_t BlinkStep();

    // Makes the Bmp object's image control and its pop-up menu (owned by SceneParent), at
    // the object's place and size; the caller inserts it into its parent.
    void CreateImage();
    void MenuClick(ui::TObject* sender);
    void ZoomMouseDown(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
    void ZoomMouseUp(ui::TObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);

    ui::TControl* Control = nullptr;
    ui::TPanel* Magnifier = nullptr;
    char BaseName[256] = {};
    char Folder[256] = {};
    char Path[DataPathSize] = {};
    TAVIview* VideoWindow = nullptr;
    ui::TImage* Image = nullptr;
    std::unique_ptr<ui::TBitmap> Bitmap;
    std::unique_ptr<ui::TBitmap> Pristine;
    std::unique_ptr<ui::TBitmap> Mask;
    std::array<std::unique_ptr<ui::TBitmap>, SpriteDigitCount> Digits;
    // The missing mask of a transparent object has been reported.
    bool MaskReported = false;

private:
    // Size change of SetHeight/SetWidth without remembering the old size.
    void ApplyHeight(int height);
    void ApplyWidth(int width);
    void RestoreFromPristine();
    void FreeMagnifier();
};

// Copies text into a fixed field, cut to the field, always NUL-ended.
void CopyField(char* field, size_t size, std::string_view text);
template <size_t N>
void CopyField(char (&field)[N], std::string_view text) {
    CopyField(field, N, text);
}
