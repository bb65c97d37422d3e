#include "platform/ui/qt_app.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <unordered_map>

#include "platform/runtime/text.h"
#include "platform/ui/control.h"
#include "platform/ui/key_router.h"
#include "platform/ui/windowless.h"

namespace ui::detail {

namespace {

std::unordered_map<const QWidget*, TControl*>& Registry() {
    static std::unordered_map<const QWidget*, TControl*> registry;
    return registry;
}

// Events being delivered now on this thread, one inside another: notify runs on every
// thread that delivers events, and another thread's handler is none on this one's stack.
int& DeliveryDepth() {
    thread_local int depth = 0;
    return depth;
}

struct DeliveryScope {
    DeliveryScope() { ++DeliveryDepth(); }
    ~DeliveryScope() { --DeliveryDepth(); }
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;
};

// A key press or a mouse event reaches notify once, and Qt then passes it up the parent
// widgets inside the base notify; routing it here (not in an event filter, which sees every
// one of those steps) previews it once.
class RoutingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        const DeliveryScope scope;
        if (event->type() == QEvent::KeyPress && receiver->isWidgetType() &&
            RouteKeyPress(static_cast<QWidget*>(receiver), static_cast<QKeyEvent*>(event))) {
            return true;
        }
        if (receiver->isWidgetType() && RouteToWindowless(static_cast<QWidget*>(receiver), event)) return true;
        return QApplication::notify(receiver, event);
    }
};

}  // namespace

bool DeliveringEvent() { return DeliveryDepth() > 0; }

void EnsureQtApplication() {
    if (QApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "orvane";
    static char* argv[] = {name, nullptr};
    // Lives for the whole process, as the application object does.
    auto* app = new RoutingApplication(argc, argv);
    app->setQuitOnLastWindowClosed(false);
}

QString ToQt(std::string_view cp1252) { return QString::fromStdString(rt::Cp1252ToUtf8(cp1252)); }

std::string FromQt(const QString& text) { return rt::Utf8ToCp1252(text.toStdString()); }

void RegisterWidget(QWidget* widget, TControl* control) { Registry()[widget] = control; }

void UnregisterWidget(QWidget* widget) { Registry().erase(widget); }

TControl* ControlOf(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        auto it = Registry().find(w);
        if (it != Registry().end()) return it->second;
    }
    return nullptr;
}

TControl* OwnControlOf(const QObject* object) {
    auto* widget = qobject_cast<const QWidget*>(object);
    if (widget == nullptr) return nullptr;
    auto it = Registry().find(widget);
    return it != Registry().end() && it->second->Widget() == widget ? it->second : nullptr;
}

}  // namespace ui::detail
