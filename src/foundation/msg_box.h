// The program's own modal message box: an icon, a centred wrapped text in a frame, up to
// three buttons captioned from the language's MSGBOX catalogue, sounds on opening and on
// closing; it also shows pictures from the bitmap folder.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/form.h"

class TMessages;

namespace ui {
class TBevel;
class TBitBtn;
class TBitmap;
class TImage;
class TLabel;
class TTimer;
}  // namespace ui

// Buttons kinds of ShowBox.
enum BoxButtons : int16_t {
    BB_NONE = 0,
    BB_YES = 1,
    BB_NO = 2,
    BB_OK = 3,
    BB_IGNORE = 4,
    BB_CANCEL = 5,
    BB_RETRY = 6,
    BB_ABORT = 7,
    BB_YES_NO = 8,
    BB_OK_CANCEL = 9,
    BB_YES_NO_CANCEL = 16,
    BB_ABORT_RETRY_IGNORE = 17,
};

// Icon kinds of ShowBox: the values of the system box's icon flags.
enum BoxIcon : int16_t {
    BI_NONE = 0,
    BI_ERROR = 16,
    BI_QUESTION = 32,
    BI_WARNING = 48,
    BI_INFORMATION = 64,
};

// MSGBOX catalogue entries.
enum MsgBoxText : unsigned {
    MBT_YES = 0,
    MBT_NO = 1,
    MBT_OK = 2,
    MBT_CANCEL = 3,
    MBT_IGNORE = 4,
    MBT_RETRY = 5,
    MBT_ABORT = 6,
    MBT_MISSING_PICTURE = 7,
    MBT_ERROR_PICTURE = 8,
    MBT_WARNING_PICTURE = 9,
    MBT_QUESTION_PICTURE = 10,
    MBT_INFO_PICTURE = 11,
};

// Sound-name table entry played when a box closes.
inline constexpr unsigned CloseBoxSound = 10;

class TWinBox : public ui::TForm {
public:
    explicit TWinBox(ui::TComponent* owner);
    ~TWinBox() override;

    // Returns the modal result of the pressed button. A sound entry of 0 keeps the icon's
    // sound; a null picture keeps the icon's picture.
    int ShowBox(const char* text, const char* caption, int16_t buttons, int16_t icon, unsigned soundEntry,
                const char* pictureName);
    // A picture of "BMP\<name>.BMP" with an OK button; height and width 0 keep its size.
    void ShowPicture(const char* name, int height, int width);
    void ShowPictureScaled(const char* name, float factor);
    // The next ShowBox opens with its top-left corner at (x + dx, y + dy).
    void SetBoxPosition(int x, int y, int dx, int dy);
    // "BMP\<name>.BMP", or a copy of the picture the image shows now.
    std::unique_ptr<ui::TBitmap> LoadBitmap(const char* name);

    void FormCreate(ui::TObject* sender);
    void FormShow(ui::TObject* sender);
    void FormClose(ui::TObject* sender, ui::TCloseAction& action);
    void FormDestroy(ui::TObject* sender);
    void TimerTimer(ui::TObject* sender);

    ui::TBevel* Bevel;
    ui::TImage* Image;
    ui::TLabel* Label;
    ui::TBitBtn* BitBtn1;  // middle or only button
    ui::TBitBtn* BitBtn2;  // left
    ui::TBitBtn* BitBtn3;  // right
    ui::TTimer* Timer;

    std::unique_ptr<TMessages> Texts;
    std::unique_ptr<TMessages> Sounds;
    std::unique_ptr<ui::TBitmap> QuestionIcon;
    std::unique_ptr<ui::TBitmap> WarningIcon;
    std::unique_ptr<ui::TBitmap> ErrorIcon;
    std::unique_ptr<ui::TBitmap> InfoIcon;
    uint8_t Silent = 0;
    int MarginHeight = 17;
    int MarginWidth = 51;

private:
    void LoadTexts(const std::string& path);
    void SetButton(ui::TBitBtn* button, int kind, unsigned text);
};

// The program-wide box, created with the other forms at start-up.
extern TWinBox* WinBox;

// "MSG\<Language>\MSGBOX.MSG" for the current Language= value.
std::string MsgBoxCataloguePath();
