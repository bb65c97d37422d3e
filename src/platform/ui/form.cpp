#include "platform/ui/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "platform/ui/application.h"
#include "platform/ui/graphics_qt.h"
#include "platform/ui/handles.h"
#include "platform/ui/menus.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "platform/ui/paint_widget.h"
#include "platform/ui/qt_app.h"
#include "platform/ui/screen.h"

namespace ui {

namespace {

constexpr int HookRounds = 16;

ModalHook& Hook() {
    static ModalHook hook;
    return hook;
}

std::vector<TForm*>& Modals() {
    static std::vector<TForm*> modals;
    return modals;
}

std::vector<std::function<void()>>& AfterModals() {
    static std::vector<std::function<void()>> calls;
    return calls;
}

// No event loop runs once the application has ended, so calls still waiting then are dropped.
void RunAfterModals() {
    if (!Modals().empty()) return;
    std::vector<std::function<void()>> calls;
    calls.swap(AfterModals());
    for (auto& call : calls) detail::Guarded(call);
}

class FormWidget : public QWidget {
public:
    FormWidget() : QWidget(nullptr, Qt::Window) {}
    TForm* form = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override {
        // The window's close button sends WM_CLOSE; the form decides.
        event->ignore();
        if (form == nullptr) return;
        // The window manager draws a close button and offers Alt+F4 on every frame; a form
        // made without a system menu has neither, so only the program closes it.
        if (event->spontaneous() && (form->BorderIcons() & biSystemMenu) == 0) return;
        form->Perform(WM_CLOSE);
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (form != nullptr) form->WindowResized(event->size().width(), event->size().height());
    }
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        // The window manager offers to minimise every frame; the form decides whether it stays so.
        if (event->type() == QEvent::WindowStateChange && event->spontaneous() && isMinimized() && form != nullptr)
            form->WindowMinimised();
    }
};

// The form shown last: the active one while the window system has not said otherwise.
TForm*& LastShown() {
    static TForm* form = nullptr;
    return form;
}

// A visible form other than this one that stays above the others: the latest modal one,
// else one that stays on top by its style.
TForm* OtherFormOnTop(const TForm* self) {
    const std::vector<TForm*>& modals = Modals();
    for (auto it = modals.rbegin(); it != modals.rend(); ++it) {
        if (*it != self && (*it)->Visible() && (*it)->OnTop()) return *it;
    }
    for (TForm* form : detail::TopLevelForms()) {
        if (form != self && form->Visible() && form->OnTop()) return form;
    }
    return nullptr;
}

// The offscreen platform used by tests has no window stacking to change.
void BringWindowUp(QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) window->raise();
}

bool OnScreen(const TForm& form) { return form.Visible() && !form.Widget()->isMinimized(); }

// A form may stay minimised when its frame offers it, no modal form it owns waits for an
// answer (the window manager takes a window's transients with it), and another of the
// program's windows stays on screen for the trainee.
bool MayStayMinimised(const TForm& form) {
    if ((form.Widget()->windowFlags() & Qt::WindowMinimizeButtonHint) == 0) return false;
    for (const TForm* modal : Modals()) {
        if (modal->ModalOwner() == &form) return false;
    }
    for (const TForm* other : detail::TopLevelForms()) {
        if (other != &form && OnScreen(*other)) return true;
    }
    return false;
}

void ShowUnminimised(TForm& form) {
    QWidget* window = form.Widget();
    if (!form.Visible() || !window->isMinimized()) return;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    BringWindowUp(window);
    // A form under a modal one gets no focus: the keys belong to the box.
    if (Modals().empty() || Modals().back() == &form) window->activateWindow();
}

// Hiding a form never leaves the trainee with minimised windows only.
void ShowIconsWhenNoneIsOnScreen() {
    std::vector<TForm*> minimised;
    for (TForm* form : detail::TopLevelForms()) {
        if (OnScreen(*form)) return;
        if (form->Visible()) minimised.push_back(form);
    }
    for (TForm* form : minimised) ShowUnminimised(*form);
}

}  // namespace

TForm* GetParentForm(const TControl* control) {
    const TControl* c = control;
    while (c != nullptr && c->Parent() != nullptr) c = c->Parent();
    return const_cast<TForm*>(dynamic_cast<const TForm*>(c));
}

TForm* ActiveForm() {
    if (QWidget* active = QApplication::activeWindow()) {
        auto* form = dynamic_cast<TForm*>(detail::ControlOf(active));
        if (form != nullptr && form->Visible()) return form;
    }
    TForm* last = LastShown();
    return last != nullptr && last->Visible() ? last : nullptr;
}

void SetModalHook(ModalHook hook) { Hook() = std::move(hook); }
bool HasModalHook() { return static_cast<bool>(Hook()); }
const std::vector<TForm*>& ModalForms() { return Modals(); }

void WhenNoModalForm(std::function<void()> call) {
    if (Modals().empty()) {
        detail::Guarded(call);
        return;
    }
    AfterModals().push_back(std::move(call));
}

TForm::TForm(TComponent* owner) : TWinControl(owner, detail::NewWidget<FormWidget>()) {
    static_cast<FormWidget*>(Widget())->form = this;
    auto* client = new detail::PaintWidget();
    client->setParent(Widget());
    client_ = client;
    client_->setAutoFillBackground(true);
    client_->show();
    detail::RegisterWidget(client_, this);
    // Forms start hidden, without the show and hide events of a later change.
    TControl::SetVisible(false);
    detail::TopLevelForms().push_back(this);
}

TForm::~TForm() {
    auto& forms = detail::TopLevelForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    auto& modals = Modals();
    modals.erase(std::remove(modals.begin(), modals.end(), this), modals.end());
    if (LastShown() == this) LastShown() = nullptr;
    EndModalLoop();
    if (menu_ != nullptr) menu_->DetachFromForm();
    detail::UnregisterWidget(client_);
    static_cast<FormWidget*>(Widget())->form = nullptr;
}

void TForm::BeforeDestruction() {
    if (destroyRan_) return;
    destroyRan_ = true;
    if (OnDestroy) detail::Guarded([&] { OnDestroy(this); });
    DestroyComponents();
}

void TForm::DoCreate() {
    if (created_) return;
    created_ = true;
    if (OnCreate) detail::Guarded([&] { OnCreate(this); });
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    borderStyle_ = style;
    if (Visible()) ApplyWindowFlags();
}

void TForm::SetBorderIcons(TBorderIcons icons) {
    borderIcons_ = icons;
    if (Visible()) ApplyWindowFlags();
}

void TForm::SetFormStyle(TFormStyle style) {
    formStyle_ = style;
    if (Visible()) ApplyWindowFlags();
}

void TForm::SetConstraints(const TSizeConstraints& constraints) {
    constraints_ = constraints;
    SetBounds(Left(), Top(), Width(), Height());
    ApplyGeometry();
}

void TForm::SetMenu(TMainMenu* menu) {
    if (menu == menu_) return;
    if (menu_ != nullptr) menu_->DetachFromForm();
    menu_ = menu;
    if (menu_ != nullptr) menu_->AttachToForm(this);
    ApplyGeometry();
    Realign();
}

int TForm::MenuBarHeight() const {
    if (menu_ == nullptr || menu_->Bar() == nullptr) return 0;
    return menu_->Bar()->sizeHint().height();
}

int TForm::ClientWidth() const { return Width(); }

int TForm::ClientHeight() const { return std::max(0, Height() - MenuBarHeight()); }

void TForm::SetClientWidth(int width) { SetWidth(width); }

void TForm::SetClientHeight(int height) { SetHeight(height + MenuBarHeight()); }

void TForm::SetBounds(int left, int top, int width, int height) {
    auto clamp = [](int v, int lo, int hi) {
        if (lo > 0) v = std::max(v, lo);
        if (hi > 0) v = std::min(v, hi);
        return v;
    };
    TWinControl::SetBounds(left, top, clamp(width, constraints_.MinWidth, constraints_.MaxWidth),
                           clamp(height, constraints_.MinHeight, constraints_.MaxHeight));
}

void TForm::WindowResized(int width, int height) {
    if (width == Width() && height == Height()) return;
    SetBounds(Left(), Top(), width, height);
}

void TForm::WindowMinimised() {
    if (MayStayMinimised(*this)) return;
    // Shown again once the window system has finished the minimise it made.
    std::weak_ptr<void> alive = AliveToken();
    QMetaObject::invokeMethod(
        Widget(),
        [this, alive] {
            if (!alive.expired()) ShowUnminimised(*this);
        },
        Qt::QueuedConnection);
}

void TForm::ApplyGeometry() {
    QWidget* w = Widget();
    bool fixed = borderStyle_ != bsSizeable && borderStyle_ != bsSizeToolWin;
    if (fixed) {
        w->setFixedSize(Width(), Height());
    } else {
        w->setMinimumSize(constraints_.MinWidth, constraints_.MinHeight);
        w->setMaximumSize(constraints_.MaxWidth > 0 ? constraints_.MaxWidth : QWIDGETSIZE_MAX,
                          constraints_.MaxHeight > 0 ? constraints_.MaxHeight : QWIDGETSIZE_MAX);
    }
    w->setGeometry(Left(), Top(), Width(), Height());
    int bar = MenuBarHeight();
    if (menu_ != nullptr && menu_->Bar() != nullptr) menu_->Bar()->setGeometry(0, 0, Width(), bar);
    client_->setGeometry(0, bar, Width(), std::max(0, Height() - bar));
}

void TForm::CreateParams(TCreateParams& params) {
    params.Style = borderStyle_ == bsNone ? 0 : WS_CAPTION;
    params.ExStyle = formStyle_ == fsStayOnTop ? WS_EX_TOPMOST : 0;
}

void TForm::ApplyWindowFlags() {
    TCreateParams params;
    CreateParams(params);
    Qt::WindowFlags flags = Qt::Window;
    if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) flags = Qt::Tool;
    if (borderStyle_ == bsDialog) flags = Qt::Dialog;
    if ((params.Style & WS_CAPTION) == 0) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        // Dialog and tool frames never offer to minimise or maximise, whatever icons they ask.
        const bool sizeBox = borderStyle_ == bsSingle || borderStyle_ == bsSizeable;
        if (borderIcons_ & biSystemMenu) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (sizeBox && (borderIcons_ & biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
            if (sizeBox && (borderIcons_ & biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
        }
    }
    if ((params.ExStyle & WS_EX_TOPMOST) || onTopWhileModal_) flags |= Qt::WindowStaysOnTopHint;
    if (Widget()->windowFlags() != flags) Widget()->setWindowFlags(flags);
}

void TForm::ApplyOwner() {
    // The window system keeps a window above the one it is transient for. Some window
    // managers (fluxbox) also keep it in that window's layer, whatever state it asks for: a
    // box of an ordinary form is made transient for the form that stays on top, or the
    // form's layer would hold the box below it.
    TForm* owner = modal_ ? ModalOwner() : nullptr;
    if (owner != nullptr && !owner->Visible()) owner = nullptr;
    if (modal_ && onTopWhileModal_ && (owner == nullptr || !owner->OnTop())) {
        if (TForm* above = OtherFormOnTop(this)) owner = above;
    }
    if (owner == nullptr && Widget()->windowHandle() == nullptr) return;
    Widget()->winId();
    Widget()->windowHandle()->setTransientParent(owner != nullptr ? owner->Widget()->windowHandle() : nullptr);
}

void TForm::PlaceOnShow() {
    // The screen object's size, which tests may set to a virtual screen.
    QRect area(0, 0, Screen->Width(), Screen->Height());
    auto centreOn = [&](const QRect& r) {
        SetBounds(r.x() + (r.width() - Width()) / 2, r.y() + (r.height() - Height()) / 2, Width(), Height());
    };
    switch (position_) {
    case poScreenCenter:
    case poDesktopCenter: centreOn(area); break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
        TForm* over = position_ == poMainFormCenter ? Application->MainForm() : dynamic_cast<TForm*>(Owner());
        if (over != nullptr && over != this && over->Visible()) {
            centreOn(QRect(over->Left(), over->Top(), over->Width(), over->Height()));
        } else {
            centreOn(area);
        }
        break;
    }
    default: break;
    }
}

void TForm::SetVisible(bool visible) {
    if (visible == Visible()) {
        if (visible) BringWindowUp(Widget());
        return;
    }
    std::weak_ptr<void> alive = AliveToken();
    if (visible) {
        if (OnShow) detail::Guarded([&] { OnShow(this); });
        if (alive.expired()) return;
    } else if (OnHide) {
        detail::Guarded([&] { OnHide(this); });
        if (alive.expired()) return;
    }
    TControl::SetVisible(visible);
    if (visible) {
        LastShown() = this;
        BringWindowUp(Widget());
        if (activeControl_ != nullptr && activeControl_->CanFocus()) activeControl_->SetFocus();
    } else {
        ShowIconsWhenNoneIsOnScreen();
    }
    Perform(WM_SHOWWINDOW, visible ? 1 : 0, 0);
}

void TForm::ApplyVisibility() {
    if (!Visible()) {
        Widget()->hide();
        return;
    }
    ApplyWindowFlags();
    ApplyOwner();
    PlaceOnShow();
    ApplyGeometry();
    SyncStyle();
    Widget()->setWindowModality(modal_ ? Qt::ApplicationModal : Qt::NonModal);
    Widget()->show();
}

void TForm::StyleChanged() {
    QPalette palette = client_->palette();
    palette.setColor(QPalette::Window, ToQColor(Color()));
    client_->setPalette(palette);
}

void TForm::CaptionChanged() { Widget()->setWindowTitle(detail::ToQt(Caption())); }

QWidget* TForm::ClientWidget() const { return client_; }

void TForm::SetActiveControl(TWinControl* control) {
    activeControl_ = control;
    if (control != nullptr && Visible() && control->CanFocus()) control->SetFocus();
}

TModalResult TForm::ShowModal() {
    if (modal_) return mrCancel;
    std::weak_ptr<void> alive = AliveToken();
    TForm* owner = ActiveForm();
    modalOwner_ = owner != this ? owner : nullptr;
    modalOwnerAlive_ = modalOwner_ != nullptr ? modalOwner_->AliveToken() : std::weak_ptr<void>();
    onTopWhileModal_ = OtherFormOnTop(this) != nullptr;
    modal_ = true;
    modalResult_ = mrNone;
    modalCloseAction_ = caHide;
    Modals().push_back(this);
    if (Visible()) Widget()->setWindowModality(Qt::ApplicationModal);
    SetVisible(true);
    if (alive.expired()) return mrCancel;

    if (HasModalHook()) {
        ModalHook hook = Hook();
        bool ended = false;
        for (int round = 0; round < HookRounds && !ended; ++round) {
            hook(*this);
            if (alive.expired()) return mrCancel;
            if (modalResult_ == mrNone) modalResult_ = mrCancel;
            ended = TryEndModal();
            if (alive.expired()) return mrCancel;
        }
        if (!ended && modalResult_ == mrNone) modalResult_ = mrCancel;
    } else {
        QEventLoop loop;
        modalLoop_ = &loop;
        if (modalResult_ == mrNone && !Application->Terminated()) loop.exec();
        if (alive.expired()) return mrCancel;
        modalLoop_ = nullptr;
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
    }

    TModalResult result = modalResult_;
    auto& modals = Modals();
    modals.erase(std::remove(modals.begin(), modals.end(), this), modals.end());
    // A form below that was given its result while this one ran its loop ends now, unless
    // the handler that opened this one takes the result back first.
    if (!modals.empty() && modals.back()->modalResult_ != mrNone) modals.back()->ScheduleModalCheck();
    if (modals.empty() && !AfterModals().empty())
        QMetaObject::invokeMethod(QCoreApplication::instance(), RunAfterModals, Qt::QueuedConnection);
    SetVisible(false);
    if (alive.expired()) return result;
    modal_ = false;
    modalOwner_ = nullptr;
    modalOwnerAlive_.reset();
    onTopWhileModal_ = false;
    ApplyOwner();
    Widget()->setWindowModality(Qt::NonModal);
    if (modalCloseAction_ == caFree) Release();
    return result;
}

void TForm::SetModalResult(TModalResult result) {
    modalResult_ = result;
    if (modal_ && result != mrNone && modalLoop_ != nullptr) ScheduleModalCheck();
}

void TForm::ScheduleModalCheck() {
    // The check runs once the current event has returned, so a handler that set the result
    // (a button's, before its OnClick) can still take it back.
    std::weak_ptr<void> alive = AliveToken();
    QMetaObject::invokeMethod(
        Widget(),
        [this, alive] {
            if (alive.expired() || !modal_ || modalResult_ == mrNone || modalLoop_ == nullptr) return;
            // A box opened by the click handler runs its own loop: this form waits for it.
            if (Modals().back() != this) return;
            if (TryEndModal() && !alive.expired()) EndModalLoop();
        },
        Qt::QueuedConnection);
}

void TForm::EndModalLoop() {
    if (modalLoop_ != nullptr) static_cast<QEventLoop*>(modalLoop_)->quit();
}

bool TForm::TryEndModal() {
    std::weak_ptr<void> alive = AliveToken();
    if (!CloseQuery()) {
        if (!alive.expired()) modalResult_ = mrNone;
        return false;
    }
    TCloseAction action = caHide;
    DoClose(action);
    if (alive.expired()) return true;
    if (action == caNone) {
        modalResult_ = mrNone;
        return false;
    }
    modalCloseAction_ = action;
    return true;
}

bool TForm::CloseQuery() {
    bool canClose = true;
    if (OnCloseQuery) detail::Guarded([&] { OnCloseQuery(this, canClose); });
    return canClose;
}

void TForm::DoClose(TCloseAction& action) {
    if (OnClose) detail::Guarded([&] { OnClose(this, action); });
}

void TForm::Close() {
    if (modal_) {
        SetModalResult(mrCancel);
        return;
    }
    std::weak_ptr<void> alive = AliveToken();
    if (!CloseQuery() || alive.expired()) return;
    TCloseAction action = caHide;
    DoClose(action);
    if (alive.expired() || action == caNone) return;
    if (Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case caFree: Release(); break;
    case caMinimize: Widget()->showMinimized(); break;
    default: Hide(); break;
    }
}

void TForm::Release() {
    Hide();
    std::weak_ptr<void> alive = AliveToken();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive] {
            if (!alive.expired()) Free();
        },
        Qt::QueuedConnection);
}

}  // namespace ui
