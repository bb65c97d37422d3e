#include "platform/ui/application.h"

#include <QApplication>
#include <QEventLoop>
#include <QIcon>

#include "platform/ui/icon.h"
#include "platform/ui/modal.h"
#include "platform/ui/qt_app.h"
#include "platform/ui/system_box.h"
#include "platform/ui/test_seams.h"
#include "platform/ui/timer_service.h"

namespace ui {

TApplication* const Application = new TApplication();

namespace detail {

void ReportException(const char* what) { Application->ShowException(what != nullptr ? what : ""); }

}  // namespace detail

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() { delete icon_; }

void TApplication::Initialize() {
    detail::EnsureQtApplication();
    detail::InstallTimerService();
}

void TApplication::FormCreated(TForm* form) {
    if (mainForm_ == nullptr) mainForm_ = form;
}

void TApplication::Run() {
    Initialize();
    if (terminated_) return;
    if (mainForm_ != nullptr && showMainForm_) mainForm_->Show();
    if (terminated_) return;
    if (HasMessageLoopHook()) {
        RunMessageLoopHook();
        return;
    }
    QEventLoop loop;
    runLoop_ = &loop;
    if (!terminated_) loop.exec();
    runLoop_ = nullptr;
}

void TApplication::Terminate() {
    terminated_ = true;
    for (TForm* form : ModalForms()) {
        if (form->ModalResult() == mrNone) form->SetModalResult(mrCancel);
        form->EndModalLoop();
    }
    if (runLoop_ != nullptr) static_cast<QEventLoop*>(runLoop_)->quit();
}

void TApplication::ProcessMessages() {
    detail::EnsureQtApplication();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Freed controls' widgets wait for a deferred delete, which only an event loop's exec
    // delivers on its own. Pumped from outside every event, no widget is inside a handler of
    // its own, so they go now; pumped from a handler, they wait for the loop.
    if (!detail::DeliveringEvent()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TApplication::SetIcon(const TIcon* icon) {
    if (icon_ == nullptr) icon_ = new TIcon();
    icon_->Assign(icon);
    detail::EnsureQtApplication();
    QApplication::setWindowIcon(icon_->Icon());
}

void TApplication::ShowException(const std::string& message) {
    MessageBoxA(nullptr, message.c_str(), title_.c_str(), MB_OK | MB_ICONERROR);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return MessageBoxA(nullptr, text.c_str(), caption.c_str(), flags);
}

}  // namespace ui
