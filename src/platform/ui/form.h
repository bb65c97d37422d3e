// Forms: top-level windows, shown modeless or modal. Program forms derive from TForm and
// build their controls in their constructor; the creation handler (OnCreate) runs after the
// constructor, in Application->CreateForm or NewForm.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/control.h"

namespace ui {

class TMainMenu;

enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };
enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TFormStyle : uint8_t { fsNormal, fsStayOnTop };
enum TPosition : uint8_t {
    poDesigned,
    poDefault,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};

using TBorderIcons = unsigned;
constexpr TBorderIcons biSystemMenu = 0x1;
constexpr TBorderIcons biMinimize = 0x2;
constexpr TBorderIcons biMaximize = 0x4;
constexpr TBorderIcons biHelp = 0x8;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;

// 0 = no limit.
struct TSizeConstraints {
    int MinWidth = 0;
    int MinHeight = 0;
    int MaxWidth = 0;
    int MaxHeight = 0;
};

// The window styles a form may change before it is first shown.
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
struct TCreateParams {
    uint32_t Style = 0;
    uint32_t ExStyle = 0;
};

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;

// Free a form with Free() (or let its owner free it), so that OnDestroy runs while the
// derived form is still whole; a plain delete skips OnDestroy.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;
    // OnDestroy runs here, then the owned components are freed, while the form is whole.
    void BeforeDestruction() override;

    // Runs OnCreate once (CreateForm and NewForm call it).
    void DoCreate();

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    const TSizeConstraints& Constraints() const { return constraints_; }
    void SetConstraints(const TSizeConstraints& constraints);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool keyPreview) { keyPreview_ = keyPreview; }

    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* menu);

    // The client area lies below the menu bar.
    int ClientWidth() const override;
    int ClientHeight() const override;
    void SetClientWidth(int width) override;
    void SetClientHeight(int height) override;
    void SetBounds(int left, int top, int width, int height) override;

    // Showing also brings the window to the front.
    void SetVisible(bool visible) override;
    bool Showing() const override { return Visible(); }
    // Runs a nested event loop until ModalResult is set and the close is allowed; timers
    // keep firing. A form that is already modal returns mrCancel at once. While modal the
    // form is owned by the form that was active and kept above it, and above every form that
    // stays on top.
    TModalResult ShowModal();
    // The form that owns this one while it is modal, or null.
    TForm* ModalOwner() const { return modalOwnerAlive_.expired() ? nullptr : modalOwner_; }
    // Whether the window stays above the others now: by its style, or while modal.
    bool OnTop() const { return formStyle_ == fsStayOnTop || onTopWhileModal_; }
    bool Modal() const { return modal_; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result);

    // A modal form: ModalResult := mrCancel. Otherwise OnCloseQuery, then OnClose with
    // caHide (the main form ends the application; caFree releases). A close the window
    // system asks for (the frame's close button, Alt+F4) is this Close() on a form whose
    // border icons hold the system menu, and nothing on any other. A minimise the window
    // system makes is undone at once (the form shows itself again) when the frame offers no
    // minimise, when a modal form it owns is open (it would go with it), or when no other
    // form of the program would stay on screen; and when the program hides a form and only
    // minimised ones are left, they come back.
    void Close();
    bool CloseQuery();
    // Frees the form once the current event has returned.
    void Release();

    // The window styles: a form may clear WS_CAPTION for a window without caption.
    virtual void CreateParams(TCreateParams& params);

    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control);

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnDestroy;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    QWidget* ClientWidget() const override;
    // Layer internals: the menu bar's height, the end of the modal loop, a window resized
    // or minimised by the user.
    int MenuBarHeight() const;
    void EndModalLoop();
    void WindowResized(int width, int height);
    void WindowMinimised();

protected:
    void ApplyGeometry() override;
    void ApplyVisibility() override;
    void CaptionChanged() override;
    void StyleChanged() override;

private:
    void ApplyWindowFlags();
    void ApplyOwner();
    void PlaceOnShow();
    bool TryEndModal();
    void ScheduleModalCheck();
    void DoClose(TCloseAction& action);

    QWidget* client_ = nullptr;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
    TFormStyle formStyle_ = fsNormal;
    TPosition position_ = poDesigned;
    TSizeConstraints constraints_;
    bool keyPreview_ = false;
    TMainMenu* menu_ = nullptr;
    bool created_ = false;
    bool destroyRan_ = false;
    bool modal_ = false;
    TModalResult modalResult_ = mrNone;
    TCloseAction modalCloseAction_ = caHide;
    void* modalLoop_ = nullptr;
    TForm* modalOwner_ = nullptr;
    std::weak_ptr<void> modalOwnerAlive_;
    bool onTopWhileModal_ = false;
    TWinControl* activeControl_ = nullptr;
};

// The form that has the keyboard focus now: the active window's form, else the form shown
// last that is still visible; null when none is.
TForm* ActiveForm();

// The form a control sits on (the form itself for a form), or null.
TForm* GetParentForm(const TControl* control);

// Creates a form and runs its creation handler (for forms made after start-up).
template <class T>
T* NewForm(TComponent* owner) {
    T* form = new T(owner);
    form->DoCreate();
    return form;
}

}  // namespace ui
