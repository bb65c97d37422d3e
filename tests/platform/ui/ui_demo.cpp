// A small window with a menu, buttons, a rich edit and an image with a pop-up menu. Run
// under a real X server (Xvfb) it opens, shows a modal dialog that a timer answers from
// inside the dialog's loop, writes a picture of itself to the PNG file named on the command
// line and exits: 0 when the dialog ended with OK and the picture was written.
#include <cstdio>
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/bit_btn.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/menus.h"
#include "platform/ui/rich_edit.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/test_seams.h"
#include "platform/ui/timer.h"

namespace {

using namespace ui;

class TDemoWin : public TForm {
public:
    explicit TDemoWin(TComponent* owner) : TForm(owner) {
        SetCaption("Orvane UI demo \x80\xE9");
        SetPosition(poScreenCenter);
        SetClientWidth(420);
        SetClientHeight(300);

        auto* menu = new TMainMenu(this);
        auto* file = new TMenuItem(this);
        file->SetCaption("&File");
        menu->Items()->Add(file);
        for (const char* caption : {"&Open", "-", "&Quit"}) {
            auto* item = new TMenuItem(this);
            item->SetCaption(caption);
            file->Add(item);
        }
        file->Items(2)->OnClick = [this](TObject*) { Close(); };
        SetMenu(menu);

        auto* text = new TRichEdit(this);
        text->SetParent(this);
        text->SetBounds(10, 10, 250, 120);
        text->SetReadOnly(true);
        text->SetText("A question with\nred and bold words.");
        text->SetSelStart(16);
        text->SetSelLength(3);
        text->SelAttributes()->SetColor(clRed);
        text->SetSelStart(24);
        text->SetSelLength(4);
        text->SelAttributes()->SetStyle(TFontStyles{fsBold});

        auto* image = new TImage(this);
        image->SetParent(this);
        image->SetBounds(280, 10, 120, 120);
        TCanvas* canvas = image->Canvas();
        canvas->Brush.Color = clNavy;
        canvas->FillRect(Rect(0, 0, 120, 120));
        canvas->Brush.Color = clYellow;
        canvas->FillRect(Rect(30, 30, 90, 90));
        auto* popup = new TPopupMenu(this);
        popup->SetAutoHotkeys(maManual);
        for (const char* caption : {"Valve", "-", "Open", "Close"}) {
            auto* item = new TMenuItem(this);
            item->SetCaption(caption);
            popup->Items()->Add(item);
        }
        image->SetPopupMenu(popup);

        auto* next = new TBitBtn(this);
        next->SetParent(this);
        next->SetKind(bkOK);
        next->SetCaption("Next");
        next->SetBounds(10, 150, 90, 28);
        auto* stop = new TButton(this);
        stop->SetParent(this);
        stop->SetCaption("Stop");
        stop->SetBounds(110, 150, 90, 28);

        auto* status = new TStatusBar(this);
        status->SetParent(this);
        status->SetSimplePanel(true);
        status->SetSimpleText("Ready");
    }
};

TDemoWin* DemoWin = nullptr;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s picture.png\n", argv[0]);
        return 2;
    }
    const std::string picture = argv[1];
    bool written = false;
    TModalResult answer = mrNone;
    Application->Initialize();
    Application->SetTitle("Orvane UI demo");
    Application->CreateForm(DemoWin);

    auto* dialog = new TForm(DemoWin);
    dialog->SetCaption("Confirm");
    dialog->SetBorderStyle(bsDialog);
    dialog->SetPosition(poMainFormCenter);
    dialog->SetClientWidth(220);
    dialog->SetClientHeight(90);
    auto* question = new TLabel(dialog);
    question->SetParent(dialog);
    question->SetBounds(12, 12, 200, 20);
    question->SetCaption("Start the training?");
    auto* ok = new TBitBtn(dialog);
    ok->SetParent(dialog);
    ok->SetKind(bkOK);
    ok->SetBounds(70, 50, 80, 26);

    // Presses OK from inside the dialog's own event loop.
    auto* answerer = new TTimer(DemoWin);
    answerer->SetEnabled(false);
    answerer->SetInterval(300);
    answerer->OnTimer = [&](TObject*) {
        answerer->SetEnabled(false);
        ok->Click();
    };
    // Lets the window manager map the window, asks, then pictures the window and closes.
    auto* script = new TTimer(DemoWin);
    script->SetInterval(300);
    script->OnTimer = [&](TObject*) {
        script->SetEnabled(false);
        answerer->SetEnabled(true);
        answer = dialog->ShowModal();
        Application->ProcessMessages();
        written = GrabToPng(DemoWin, picture);
        DemoWin->Close();
    };
    Application->Run();
    Application->DestroyForms();
    std::printf("dialog %s, %s %s\n", answer == mrOk ? "answered OK" : "NOT answered", picture.c_str(),
                written ? "written" : "NOT written");
    return answer == mrOk && written ? 0 : 1;
}
