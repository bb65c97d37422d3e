// Internal: the one QApplication behind the layer, text conversion at the Qt boundary and
// the map from Qt widgets back to the controls that own them.
#pragma once

#include <QString>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

class QObject;
class QWidget;

namespace ui {
class TControl;
}

namespace ui::detail {

// Creates the QApplication if none exists yet (the program may show a box before
// Application.Initialize runs); its notify routes every key press through the forms once.
void EnsureQtApplication();

// Whether an event is being delivered now on this thread: some handler is on its stack.
bool DeliveringEvent();

template <class W, class... A>
W* NewWidget(A&&... args) {
    EnsureQtApplication();
    return new W(std::forward<A>(args)...);
}

QString ToQt(std::string_view cp1252);
std::string FromQt(const QString& text);

void RegisterWidget(QWidget* widget, TControl* control);
void UnregisterWidget(QWidget* widget);
// The control that owns the widget or its nearest registered ancestor.
TControl* ControlOf(const QWidget* widget);
// The control whose own widget the object is, or null.
TControl* OwnControlOf(const QObject* object);

// Runs a handler of the program; anything it throws goes to the application's exception
// box and the event loop goes on.
void ReportException(const char* what);

template <class F>
void Guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ReportException(e.what());
    } catch (...) {
        ReportException("Unknown exception");
    }
}

}  // namespace ui::detail
