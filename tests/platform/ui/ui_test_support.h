// Shared by test binaries that use the UI layer: the application under the offscreen
// platform with the manual clock, a scoped modal hook and lookups of a form's controls.
#pragma once

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/runtime/clock.h"
#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/form.h"
#include "platform/ui/test_seams.h"
#include "platform/ui/timer.h"

namespace ui::test {

// Creates the application once per test binary; the manual clock drives every timer.
inline void EnsureTestApplication() {
    static const bool ready = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        rt::UseManualClock();
        Application->Initialize();
        return true;
    }();
    (void)ready;
}

// A test that needs the application.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureTestApplication(); }
};

// A test with one form of its own, freed with everything on it afterwards.
class FormTest : public ApplicationTest {
protected:
    void SetUp() override {
        ApplicationTest::SetUp();
        form = new TForm(nullptr);
    }
    void TearDown() override { form->Free(); }
    TForm* form = nullptr;
};

// Moves the manual clock, firing due timers; also inside a modal hook opened by a tick.
inline void AdvanceClock(int64_t ms) { AdvanceTimers(ms); }

// Installs a modal hook for the scope of a test.
class ModalHookScope {
public:
    explicit ModalHookScope(ModalHook hook) { SetModalHook(std::move(hook)); }
    ~ModalHookScope() { SetModalHook(nullptr); }
    ModalHookScope(const ModalHookScope&) = delete;
    ModalHookScope& operator=(const ModalHookScope&) = delete;
};

// A close the window system asks for (the frame's close button, the window manager's Alt+F4):
// a close event that comes from outside the program, as the window manager's request arrives.
inline void FrameClose(TForm& form) {
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    // Delivered as the application delivers the window system's events: sendEvent would
    // mark it as the program's own.
    QCoreApplication::instance()->notify(form.Widget(), &event);
}

// A minimise the window system makes (the frame's minimise button, the window manager's
// menu): the window's state changes from outside the program; then the events that follow.
inline void WindowSystemMinimise(TForm& form) {
    form.Widget()->windowHandle()->setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// A caption without its '&' hot-key markers.
inline std::string PlainCaption(const std::string& caption) {
    std::string plain;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        plain += caption[i];
    }
    return plain;
}

// The control of that name among the owner's components, searched in depth.
template <class T = TControl>
T* FindNamed(TComponent& owner, const std::string& name) {
    for (int i = 0; i < owner.ComponentCount(); ++i) {
        TComponent* c = owner.Components(i);
        if (c->Name() == name) {
            if (auto* typed = dynamic_cast<T*>(c)) return typed;
        }
        if (T* inner = FindNamed<T>(*c, name)) return inner;
    }
    return nullptr;
}

// The button whose caption, without '&', is the text; searched among the parent's controls.
inline TButton* FindButton(TWinControl& parent, const std::string& caption) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* c = parent.Controls(i);
        if (auto* button = dynamic_cast<TButton*>(c); button != nullptr && PlainCaption(button->Caption()) == caption) {
            return button;
        }
        if (auto* inner = dynamic_cast<TWinControl*>(c)) {
            if (TButton* found = FindButton(*inner, caption)) return found;
        }
    }
    return nullptr;
}

}  // namespace ui::test
