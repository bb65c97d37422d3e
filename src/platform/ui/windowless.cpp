#include "platform/ui/windowless.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>
#include <memory>

#include "platform/ui/control.h"
#include "platform/ui/mouse_qt.h"
#include "platform/ui/qt_app.h"
#include "platform/ui/screen_qt.h"

namespace ui::detail {

namespace {

struct Hit {
    TControl* control = nullptr;
    // The point in the control's own coordinates.
    QPoint local;
};

// The topmost windowless child of holder at p (holder's coordinates), searched from the top
// down to the child `above` (excluded: what lies beneath the receiver is covered by it).
Hit TopmostAt(const QWidget* holder, const QObject* above, QPoint p) {
    const QObjectList& children = holder->children();
    for (qsizetype i = children.size(); i-- > 0;) {
        if (children[i] == above) break;
        TControl* control = OwnControlOf(children[i]);
        if (control == nullptr || !control->Windowless() || !control->Visible() || !control->Enabled()) continue;
        const QRect place(control->Left(), control->Top(), control->Width(), control->Height());
        if (place.contains(p)) return {control, p - place.topLeft()};
    }
    return {};
}

// A windowless control lies above its parent's surface and above the graphic controls made
// before it, beneath every windowed control of its parent.
Hit WindowlessAt(QWidget* receiver, QPoint p) {
    if (Hit hit = TopmostAt(receiver, nullptr, p); hit.control != nullptr) return hit;
    TControl* own = OwnControlOf(receiver);
    QWidget* holder = receiver->parentWidget();
    if (own == nullptr || dynamic_cast<TWinControl*>(own) != nullptr || holder == nullptr) return {};
    return TopmostAt(holder, receiver, receiver->mapToParent(p));
}

// Whatever took the first press (a windowless control, or the widget itself when none was
// under it) keeps the mouse until the last button is up, presses of other buttons included,
// as the class library's mouse capture does; Qt gives the widget every event meanwhile,
// unless another window (a pop-up menu or a box the press opened) takes them.
struct Capture {
    TControl* control = nullptr;
    std::weak_ptr<void> alive;
    QPointer<QWidget> pressed;

    bool HeldThrough(const QWidget* receiver) const { return !pressed.isNull() && pressed == receiver; }
};
Capture& Captured() {
    static Capture capture;
    return capture;
}

// Where the mouse rests with no button down, so that the cursor can follow a windowless
// control that moves under it or away from it.
struct Rest {
    QPointer<QWidget> widget;
    QPoint point;
    bool recheckPosted = false;
};
Rest& Rested() {
    static Rest rest;
    return rest;
}

// The widget that shows a windowless control's cursor for the moment.
QPointer<QWidget>& Borrowed() {
    static QPointer<QWidget> widget;
    return widget;
}

void GiveCursorBack() {
    QPointer<QWidget>& borrowed = Borrowed();
    if (borrowed.isNull()) return;
    if (TControl* own = OwnControlOf(borrowed)) {
        own->SetCursor(own->Cursor());
    } else {
        borrowed->unsetCursor();
    }
    borrowed.clear();
}

void ShowCursorOf(QWidget* receiver, const Hit& hit) {
    if (hit.control == nullptr || hit.control->Cursor() == crDefault) {
        GiveCursorBack();
        return;
    }
    if (Borrowed() != receiver) GiveCursorBack();
    Borrowed() = receiver;
    receiver->setCursor(ToQCursor(hit.control->Cursor()));
}

void RestAt(QWidget* receiver, QPoint p) {
    Rest& rest = Rested();
    rest.widget = receiver;
    rest.point = p;
    ShowCursorOf(receiver, WindowlessAt(receiver, p));
}

void RecheckCursor() {
    Rest& rest = Rested();
    rest.recheckPosted = false;
    if (!rest.widget.isNull()) ShowCursorOf(rest.widget, WindowlessAt(rest.widget, rest.point));
}

// A point of the receiver in the control's own coordinates.
QPoint ControlPoint(const TControl* control, const QWidget* receiver, QPoint p) {
    const QWidget* holder = control->Widget()->parentWidget();
    return holder->mapFromGlobal(receiver->mapToGlobal(p)) - QPoint(control->Left(), control->Top());
}

// A press of another button while one is held goes where the first press went.
bool PressWhileHeld(const Capture& capture, QWidget* receiver, QMouseEvent* event) {
    TControl* control = capture.control;
    if (control == nullptr) return false;
    if (capture.alive.expired() || control->Widget()->parentWidget() == nullptr) return true;
    const QPoint p = ControlPoint(control, receiver, event->position().toPoint());
    control->DispatchMouseDown(ButtonOf(event->button()), ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y());
    return true;
}

bool Press(QWidget* receiver, QMouseEvent* event) {
    Rested().widget.clear();
    Capture& capture = Captured();
    const bool first = (event->buttons() & ~event->button()) == Qt::NoButton;
    if (!first && capture.HeldThrough(receiver)) return PressWhileHeld(capture, receiver, event);
    const Hit hit = WindowlessAt(receiver, event->position().toPoint());
    capture = {hit.control, hit.control != nullptr ? hit.control->AliveToken() : std::weak_ptr<void>(), receiver};
    if (hit.control == nullptr) return false;
    hit.control->DispatchMouseDown(ButtonOf(event->button()), ShiftOf(event->modifiers(), event->buttons()),
                                   hit.local.x(), hit.local.y());
    return true;
}

bool Release(QWidget* receiver, QMouseEvent* event) {
    Capture& capture = Captured();
    if (!capture.HeldThrough(receiver)) {
        capture = {};
        return false;
    }
    const Capture held = capture;
    if (event->buttons() == Qt::NoButton) {
        capture = {};
        RestAt(receiver, event->position().toPoint());
    }
    TControl* control = held.control;
    if (control == nullptr) return false;
    if (held.alive.expired() || control->Widget()->parentWidget() == nullptr) return true;
    const QPoint p = ControlPoint(control, receiver, event->position().toPoint());
    const bool inside = QRect(0, 0, control->Width(), control->Height()).contains(p);
    control->DispatchMouseUp(ButtonOf(event->button()), ShiftOf(event->modifiers(), event->buttons()), p.x(), p.y(),
                             inside);
    return true;
}

bool ContextMenu(QWidget* receiver, QContextMenuEvent* event) {
    // A right press while the mouse is held opens only the holder's menu.
    if (const Capture& capture = Captured();
        event->reason() == QContextMenuEvent::Mouse && capture.HeldThrough(receiver)) {
        if (capture.control == nullptr) return false;
        if (!capture.alive.expired()) {
            capture.control->DispatchContextMenu(event->globalPos().x(), event->globalPos().y());
        }
        return true;
    }
    const Hit hit = WindowlessAt(receiver, event->pos());
    if (hit.control == nullptr || hit.control->PopupMenu() == nullptr) return false;
    hit.control->DispatchContextMenu(event->globalPos().x(), event->globalPos().y());
    return true;
}

bool Hint(QWidget* receiver, QHelpEvent* event) {
    const Hit hit = WindowlessAt(receiver, event->pos());
    if (hit.control == nullptr) return false;
    if (!hit.control->ShowHint() || hit.control->Hint().empty()) {
        QToolTip::hideText();
        return true;
    }
    const QRect place(event->pos() - hit.local, QSize(hit.control->Width(), hit.control->Height()));
    QToolTip::showText(event->globalPos(), ToQt(hit.control->Hint()), receiver, place);
    return true;
}

}  // namespace

void WindowlessChanged(const TControl* control, const QRect& before) {
    Rest& rest = Rested();
    if (rest.recheckPosted || rest.widget.isNull()) return;
    const QWidget* holder = control->Widget()->parentWidget();
    if (holder == nullptr) return;
    // The mouse finds a windowless control through its parent's widget or a sibling's.
    QPoint p = rest.point;
    if (rest.widget != holder) {
        if (rest.widget->parentWidget() != holder) return;
        p = rest.widget->mapToParent(p);
    }
    if (!before.contains(p) &&
        !QRect(control->Left(), control->Top(), control->Width(), control->Height()).contains(p)) {
        return;
    }
    rest.recheckPosted = true;
    QMetaObject::invokeMethod(qApp, &RecheckCursor, Qt::QueuedConnection);
}

bool RouteToWindowless(QWidget* receiver, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Leave:
    case QEvent::ContextMenu:
    case QEvent::ToolTip: break;
    default: return false;
    }
    // An event sent to a windowless control's own widget is its own already.
    if (TControl* own = OwnControlOf(receiver); own != nullptr && own->Windowless()) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: return Press(receiver, static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease: return Release(receiver, static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        if (move->buttons() == Qt::NoButton) RestAt(receiver, move->position().toPoint());
        return false;
    }
    case QEvent::Leave:
        if (Rested().widget == receiver) Rested().widget.clear();
        if (Borrowed() == receiver) GiveCursorBack();
        return false;
    case QEvent::ContextMenu: return ContextMenu(receiver, static_cast<QContextMenuEvent*>(event));
    case QEvent::ToolTip: return Hint(receiver, static_cast<QHelpEvent*>(event));
    default: return false;
    }
}

}  // namespace ui::detail
