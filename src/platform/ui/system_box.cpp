/*
 * Shows modal message boxes and turns the way they close into a button id. MessageBoxA packs its
 * arguments into a SystemBoxCall and hands it to the installed hook or, with none, to
 * ShowSystemBox, which builds a form, runs it modally and frees it. One flags value shapes the
 * box: its low four bits choose the buttons and the Esc answer, the next four the icon.
 * ShowMessage takes the same path, so a hook sees its boxes too.
 */
#include "platform/ui/system_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics_qt.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/qt_app.h"
#include "platform/ui/screen.h"

namespace ui {

namespace {

constexpr int Margin = 12;
constexpr int IconSize = 32;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 23;
constexpr int ButtonGap = 6;
// What a window manager's title bar holds beside the caption: the window's icon, the close
// button and the padding around them, with room to spare for themes with more buttons.
constexpr int TitleBarExtras = 150;

// A function-local static is built on first use, so a hook can be set even while other files'
// globals are still being initialized.
std::function<int(const SystemBoxCall&)>& Hook() {
    static std::function<int(const SystemBoxCall&)> hook;
    return hook;
}

struct Choice {
    const char* caption;
    const char* name;
    int id;
};

// The order here is the order on screen, and the first choice becomes the default button, so the
// list must not be empty. Flags 0x24 (MB_YESNO with MB_ICONQUESTION) mask to 4 and give Yes and
// No; a set not listed here gets a single OK.
std::vector<Choice> ChoicesOf(unsigned flags) {
    switch (flags & 0x0Fu) {
    case MB_OKCANCEL: return {{"OK", "OK", IDOK}, {"Cancel", "Cancel", IDCANCEL}};
    case MB_YESNO: return {{"&Yes", "Yes", IDYES}, {"&No", "No", IDNO}};
    default: return {{"OK", "OK", IDOK}};
    }
}

// Has to name an id that ChoicesOf offers for the same flags: the form marks that button as
// Cancel, and ShowSystemBox returns it when no button was pressed.
int EscapeAnswer(unsigned flags) {
    switch (flags & 0x0Fu) {
    case MB_OKCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    default: return IDOK;
    }
}

// SP_CustomBase stands for no icon; the form then leaves out the picture and starts the text at
// the margin.
QStyle::StandardPixmap IconOf(unsigned flags) {
    switch (flags & 0xF0u) {
    case MB_ICONHAND: return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION: return QStyle::SP_MessageBoxQuestion;
    case MB_ICONEXCLAMATION: return QStyle::SP_MessageBoxWarning;
    case MB_ICONASTERISK: return QStyle::SP_MessageBoxInformation;
    default: return QStyle::SP_CustomBase;
    }
}

// The box as one of this program's forms, so that the modal hook sees it like any other:
// its label is named "Text", its picture "Icon", its buttons "OK", "Cancel", "Yes", "No".
class SystemBoxForm : public TForm {
public:
    SystemBoxForm(const SystemBoxCall& call) : TForm(nullptr) {
        SetCaption(call.caption);
        SetBorderStyle(bsDialog);
        SetBorderIcons(biSystemMenu);
        SetFormStyle(fsStayOnTop);
        SetPosition(poScreenCenter);
        SetKeyPreview(false);

        int textLeft = Margin;
        QStyle::StandardPixmap icon = IconOf(call.flags);
        if (icon != QStyle::SP_CustomBase) {
            auto* image = new TImage(this);
            image->SetName("Icon");
            image->SetBounds(Margin, Margin, IconSize, IconSize);
            TBitmap picture;
            picture.SetSize(IconSize, IconSize);
            picture.Canvas()->Brush.Color = clBtnFace;
            picture.Canvas()->FillRect(Rect(0, 0, IconSize, IconSize));
            {
                // The inner scope ends the painter before the bitmap is handed on. Painting over
                // the filled face colour gives the icon's transparent parts a background.
                QPainter painter(&picture.Image());
                Widget()->style()->standardIcon(icon).paint(&painter, QRect(0, 0, IconSize, IconSize));
            }
            image->Picture()->SetBitmap(&picture);
            image->SetParent(this);
            textLeft = Margin * 2 + IconSize;
        }

        auto* label = new TLabel(this);
        label->SetName("Text");
        const QFontMetrics metrics(DrawnFont(label->Font(), label->Widget()), label->Widget());
        QString shown = detail::ToQt(call.text);
        // With no wrap flag this is the width of the longest line. The clamp then turns 60 into
        // 120, while 600 becomes 480 and the text wraps.
        int natural = metrics.boundingRect(QRect(0, 0, 100000, 100000), 0, shown).width();
        int textWidth = std::clamp(natural + 2, 120, 480);
        label->SetAutoSize(false);
        label->SetWordWrap(true);
        label->SetBounds(textLeft, Margin, textWidth, 10);
        int textHeight = metrics.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, shown).height();
        // At least the icon's height, so that the buttons placed below the label clear the picture
        // as well.
        label->SetHeight(std::max(textHeight, IconSize));
        label->SetCaption(call.text);
        label->SetParent(this);

        std::vector<Choice> choices = ChoicesOf(call.flags);
        // The last button has no gap after it: two buttons take 2 * 81 - 6 = 156 pixels.
        int buttonsWidth = static_cast<int>(choices.size()) * (ButtonWidth + ButtonGap) - ButtonGap;
        int clientWidth = std::max(textLeft + textWidth + Margin, buttonsWidth + 2 * Margin);
        // The caption is the system's error text: the frame shows it whole, up to the screen.
        QFont titleFont = ToQFont(label->Font());
        titleFont.setBold(true);
        const int captionWidth = QFontMetrics(titleFont).horizontalAdvance(detail::ToQt(call.caption));
        clientWidth = std::max(clientWidth, std::min(captionWidth + TitleBarExtras, Screen->Width()));
        int buttonsTop = Margin + label->Height() + Margin;
        int x = (clientWidth - buttonsWidth) / 2;
        TButton* first = nullptr;
        for (const Choice& choice : choices) {
            auto* button = new TButton(this);
            button->SetName(choice.name);
            button->SetCaption(choice.caption);
            button->SetModalResult(choice.id);
            button->SetBounds(x, buttonsTop, ButtonWidth, ButtonHeight);
            button->SetParent(this);
            if (first == nullptr) first = button;
            // A lone OK gets no Cancel mark; closing that box without the button still answers
            // IDOK through EscapeAnswer.
            button->SetCancel(choice.id == EscapeAnswer(call.flags) && choices.size() > 1);
            x += ButtonWidth + ButtonGap;
        }
        first->SetDefault(true);
        SetActiveControl(first);
        SetClientWidth(clientWidth);
        SetClientHeight(buttonsTop + ButtonHeight + Margin);
    }
};

int ShowSystemBox(const SystemBoxCall& call) {
    auto* box = new SystemBoxForm(call);
    int result = box->ShowModal();
    box->Free();
    for (const Choice& choice : ChoicesOf(call.flags)) {
        if (choice.id == result) return result;
    }
    // Closed without a button: what Esc would have answered.
    return EscapeAnswer(call.flags);
}

}  // namespace

void SetSystemBoxHook(std::function<int(const SystemBoxCall&)> hook) { Hook() = std::move(hook); }

int MessageBoxA(void* /*owner*/, const char* text, const char* caption, unsigned flags) {
    SystemBoxCall call{text != nullptr ? text : "", caption != nullptr ? caption : "Error", flags};
    // The hook's answer is returned as it is, without a check against the buttons offered.
    if (Hook()) return Hook()(call);
    return ShowSystemBox(call);
}

void ShowMessage(const std::string& text) { MessageBoxA(nullptr, text.c_str(), Application->Title().c_str(), MB_OK); }

}  // namespace ui
