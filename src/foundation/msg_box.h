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
    BbNone = 0,
    BbYes = 1,
    BbNo = 2,
    BbOk = 3,
    BbIgnore = 4,
    BbCancel = 5,
    BbRetry = 6,
    BbAbort = 7,
    BbYesNo = 8,
    BbOkCancel = 9,
    BbYesNoCancel = 16,
    BbAbortRetryIgnore = 17,
};

// Icon kinds of ShowBox: the values of the system box's icon flags.
enum BoxIcon : int16_t {
    BiNone = 0,
    BiError = 16,
    BiQuestion = 32,
    BiWarning = 48,
    BiInformation = 64,
};

// MSGBOX catalogue entries.
enum MsgBoxText : unsigned {
    MbtYes = 0,
    MbtNo = 1,
    MbtOk = 2,
    MbtCancel = 3,
    MbtIgnore = 4,
    MbtRetry = 5,
    MbtAbort = 6,
    MbtMissingPicture = 7,
    MbtErrorPicture = 8,
    MbtWarningPicture = 9,
    MbtQuestionPicture = 10,
    MbtInfoPicture = 11,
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
