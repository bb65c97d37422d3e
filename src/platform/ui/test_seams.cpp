/*
 * Holds one optional callback that stands in for the message loop, and renders a control's widget
 * to a PNG file.
 */
#include "platform/ui/test_seams.h"

#include <QPixmap>
#include <QWidget>

#include "platform/ui/control.h"
#include "platform/ui/form.h"

namespace ui {

namespace {

std::function<void()>& LoopHook() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace

void SetMessageLoopHook(std::function<void()> hook) { LoopHook() = std::move(hook); }
bool HasMessageLoopHook() { return static_cast<bool>(LoopHook()); }

void RunMessageLoopHook() {
    // Runs a copy, so a callback that installs another hook does not destroy itself while running.
    std::function<void()> hook = LoopHook();
    if (hook) hook();
}

bool GrabToPng(const TControl* control, const std::string& hostPath) {
    if (control == nullptr) return false;
    QWidget* widget = control->Widget();
    widget->ensurePolished();
    QPixmap picture = widget->grab();
    return !picture.isNull() && picture.save(QString::fromStdString(hostPath), "PNG");
}

}  // namespace ui
