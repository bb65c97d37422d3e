/*
 * Passes a one-byte key through a chain before the Qt widget sees it: the form if it previews
 * keys, then the control, then for Enter and Esc a button of the form. The handlers work on one
 * shared key variable, so each sees what the one before left, and zero ends the chain. A replaced
 * key goes to the widget as a new event, marked by a property so that it skips the chain.
 */
#include "platform/ui/key_router.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/ui/button.h"
#include "platform/ui/form.h"
#include "platform/ui/qt_app.h"

namespace ui::detail {

namespace {

// Searches depth first in child order, so the first match wins; a hidden or disabled button is
// passed over and the search goes on.
TButton* FindButton(TWinControl* parent, bool wantDefault) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (auto* button = dynamic_cast<TButton*>(c)) {
            bool match = wantDefault ? button->Default() : button->Cancel();
            if (match && button->Showing() && button->Enabled()) return button;
        }
        if (auto* inner = dynamic_cast<TWinControl*>(c)) {
            if (TButton* found = FindButton(inner, wantDefault)) return found;
        }
    }
    return nullptr;
}

bool HandlesEnterItself(const QWidget* target) {
    return target->inherits("QTextEdit") || target->inherits("QPlainTextEdit") ||
           (target->parentWidget() != nullptr && target->parentWidget()->inherits("QTextEdit"));
}

}  // namespace

bool RouteKeyPress(QWidget* target, QKeyEvent* event) {
    // A key we re-sent with a changed character passes straight through.
    if (event->spontaneous() == false && target->property("orvResent").toBool()) {
        target->setProperty("orvResent", false);
        return false;
    }
    TControl* control = ControlOf(target);
    if (control == nullptr) return false;
    TForm* form = dynamic_cast<TForm*>(control);
    if (form == nullptr) form = GetParentForm(control);
    std::string text = FromQt(event->text());
    if (text.size() != 1) return false;
    char key = text[0];
    const char original = key;
    // A handler may free the control; once the token has expired, nothing below may touch it.
    std::weak_ptr<void> alive = control->AliveToken();
    if (form != nullptr && form->KeyPreview()) {
        form->DispatchKeyPress(key);
        if (key == 0 || alive.expired()) return true;
    }
    if (control != form) {
        control->DispatchKeyPress(key);
        if (key == 0 || alive.expired()) return true;
    }
    if (form != nullptr && (key == '\r' || key == 27)) {
        auto* focusedButton = dynamic_cast<TButton*>(control);
        if (key == '\r' && focusedButton != nullptr) {
            focusedButton->Click();
            return true;
        }
        // In a multi-line editor Enter stays a line break and does not press the default button.
        if (key == '\r' && HandlesEnterItself(target)) return false;
        if (TButton* button = FindButton(form, key == '\r')) {
            button->Click();
            return true;
        }
    }
    // If a handler turns 'a' into 'A', the widget gets a new event with the text "A" and the old
    // one is swallowed.
    if (key != original) {
        QKeyEvent changed(event->type(), event->key(), event->modifiers(), ToQt(std::string(1, key)));
        target->setProperty("orvResent", true);
        QCoreApplication::sendEvent(target, &changed);
        return true;
    }
    return false;
}

}  // namespace ui::detail
