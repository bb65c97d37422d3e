/*
 * Ties each control to a Qt widget and keeps the control's own state beside it: bounds,
 * visibility, font, colour and parent. Setters change the fields first, then pass the change on to
 * the widget, to the windowless layer and, where layout depends on it, to the parent's Realign. In
 * the other direction, EventBridge filters the widget's Qt events and calls the Dispatch methods,
 * which fire the handlers. A handler may free its own control, so DispatchMouseUp checks the alive
 * token before it goes on to Click.
 */
#include "platform/ui/control.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "platform/ui/event_bridge.h"
#include "platform/ui/form.h"
#include "platform/ui/graphics_qt.h"
#include "platform/ui/handles.h"
#include "platform/ui/menus.h"
#include "platform/ui/mouse_qt.h"
#include "platform/ui/qt_app.h"
#include "platform/ui/screen_qt.h"
#include "platform/ui/windowless.h"

namespace ui {

namespace detail {

namespace {

bool IsWindowed(const TControl* control) { return dynamic_cast<const TWinControl*>(control) != nullptr; }

// A control's own widget that Qt stacks lowest among its windowed siblings, or null.
QWidget* LowestWindowedSibling(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    if (parent == nullptr) return nullptr;
    // Qt keeps child widgets in stacking order, lowest first, and raising or lowering one moves it
    // within this list. The first windowed control found is therefore the lowest.
    for (QObject* child : parent->children()) {
        TControl* control = child != widget ? OwnControlOf(child) : nullptr;
        if (control != nullptr && IsWindowed(control)) return control->Widget();
    }
    return nullptr;
}

// As in the class library, a control without a window of its own (an image, a label) lies
// beneath the windowed controls of its parent: the mouse reaches it only where none of them
// is, though a transparent image shows a panel under it.
void StackBelowWindowedSiblings(QWidget* widget) {
    if (QWidget* lowest = LowestWindowedSibling(widget)) widget->stackUnder(lowest);
}

}  // namespace

void EventBridge::Watch(QWidget* widget) { widget->installEventFilter(this); }

// Returning false lets the widget handle the event as well, so buttons and edits keep their normal
// behaviour. Only a context menu request that the control's own popup menu answers is consumed.
bool EventBridge::eventFilter(QObject* target, QEvent* event) {
    QWidget* own = control_->Widget();
    auto* from = static_cast<QWidget*>(target);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        // The position is relative to the widget that got the event, which may be an inner one.
        // Going through the window turns it into coordinates of the control's own widget.
        QPoint p = from->mapTo(own->window(), me->position().toPoint());
        p = own->mapFrom(own->window(), p);
        TShiftState shift = ShiftOf(me->modifiers(), me->buttons());
        if (event->type() == QEvent::MouseButtonDblClick) shift |= ssDouble;
        // Nothing of the bridge may be used after a dispatch: a handler that frees the control
        // deletes the bridge too.
        control_->DispatchMouseDown(ButtonOf(me->button()), shift, p.x(), p.y());
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        QPoint p = from->mapTo(own->window(), me->position().toPoint());
        p = own->mapFrom(own->window(), p);
        // A windowless control's widget keeps no place of its own.
        const QRect area = control_->Windowless() ? QRect(0, 0, control_->Width(), control_->Height()) : own->rect();
        // A release outside still reports the mouse up, but DispatchMouseUp then makes no click of
        // it.
        const bool inside = area.contains(p);
        control_->DispatchMouseUp(ButtonOf(me->button()), ShiftOf(me->modifiers(), me->buttons()), p.x(), p.y(),
                                  inside);
        return false;
    }
    case QEvent::ContextMenu: {
        if (control_->PopupMenu() == nullptr) return false;
        auto* ce = static_cast<QContextMenuEvent*>(event);
        control_->DispatchContextMenu(ce->globalPos().x(), ce->globalPos().y());
        return true;
    }
    case QEvent::Paint:
        // Font() lets callers change the font in place without notice, so painting is where such a
        // change gets picked up.
        if (from == own) control_->SyncStyle();
        return false;
    default: return false;
    }
}

}  // namespace detail

TControl::TControl(TComponent* owner, QWidget* widget) : TComponent(owner), widget_(widget) {
    // The widget stays hidden until ApplyVisibility finds a parent; shown without one, it would be
    // a top-level window.
    widget_->hide();
    detail::RegisterWidget(widget_, this);
    auto* bridge = new detail::EventBridge(this);
    bridge->setParent(widget_);
    bridge->Watch(widget_);
    bridge_ = bridge;
}

void TControl::WatchInner(QWidget* inner) { static_cast<detail::EventBridge*>(bridge_)->Watch(inner); }

TControl::~TControl() {
    // Leaving the parent comes first because SetParent still works on the widget, and the siblings
    // are realigned without this control.
    if (parent_ != nullptr) parent_->RemoveControl(this);
    detail::UnregisterWidget(widget_);
    // The widget may be inside one of its own events (a handler freeing its control), so it
    // is taken out of sight now and deleted when the event loop next runs, or when the
    // program pumps messages from outside every event.
    // Deleting the bridge takes it off every widget it listens on and ends the control's
    // signal connections.
    delete bridge_;
    widget_->hide();
    widget_->setParent(nullptr);
    widget_->deleteLater();
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_ || parent == this) return;
    // Reported here for the place under the old parent, and again at the end for the place under
    // the new one.
    NoteWindowlessChange();
    if (parent_ != nullptr) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        TWinControl* old = parent_;
        parent_ = nullptr;
        old->Realign();
    }
    parent_ = parent;
    if (parent_ != nullptr) {
        parent_->controls_.push_back(this);
        // The font is taken over before ApplyVisibility, whose SyncStyle then applies it to a
        // visible control.
        InheritFont(parent_->Font());
        widget_->setParent(parent_->ClientWidget());
        if (!detail::IsWindowed(this)) detail::StackBelowWindowedSiblings(widget_);
    } else {
        widget_->setParent(nullptr);
    }
    // Qt hides a widget and moves it to (0, 0) when its parent changes, so place and visibility
    // must be applied again.
    ApplyGeometry();
    ApplyVisibility();
    NoteWindowlessChange();
    if (parent_ != nullptr) parent_->Realign();
}

void TControl::SetBounds(int left, int top, int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    bool resized = width != width_ || height != height_;
    bool moved = left != left_ || top != top_;
    if (!resized && !moved) return;
    // The windowless layer is told the old rectangle, since the fields hold only the new one by
    // then.
    const QRect before(left_, top_, width_, height_);
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    ApplyGeometry();
    if (windowless_) detail::WindowlessChanged(this, before);
    BoundsChanged();
    // Children are placed relative to this control, so a mere move needs no new layout inside it.
    if (auto* self = resized ? dynamic_cast<TWinControl*>(this) : nullptr) self->Realign();
    // An aligned control that changes size shifts its siblings. When the call comes from the
    // parent's own Realign, aligning_ makes this request do nothing.
    if (align_ != alNone) RequestParentRealign();
}

void TControl::ApplyGeometry() {
    // A windowless control's widget is not on screen: it takes its place when it shows.
    if (!windowless_) widget_->setGeometry(left_, top_, width_, height_);
}

void TControl::SetAlign(TAlign align) {
    if (align == align_) return;
    align_ = align;
    RequestParentRealign();
}

void TControl::RequestParentRealign() {
    if (parent_ != nullptr) parent_->Realign();
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    ApplyVisibility();
    NoteWindowlessChange();
    if (align_ != alNone) RequestParentRealign();
}

void TControl::ApplyVisibility() {
    if (parent_ == nullptr) {
        widget_->hide();
        return;
    }
    // The style is applied before the widget appears, so that it does not first show with an old
    // font or colour.
    if (visible_) SyncStyle();
    widget_->setVisible(visible_ && !windowless_);
}

bool TControl::Showing() const {
    if (!visible_) return false;
    // The climb through the parents ends here unless an override answers first; a control without
    // a parent does not count as showing.
    if (parent_ == nullptr) return false;
    return parent_->Showing();
}

void TControl::SetWindowless(bool windowless) {
    if (windowless == windowless_) return;
    windowless_ = windowless;
    // The flag is already changed at this point: on leaving windowless mode, the widget catches up
    // with bounds that were set while ApplyGeometry was skipping it.
    ApplyGeometry();
    ApplyVisibility();
    // Called directly, because NoteWindowlessChange would stay silent when the mode has just been
    // switched off.
    detail::WindowlessChanged(this, QRect(left_, top_, width_, height_));
}

void TControl::NoteWindowlessChange() const {
    if (windowless_) detail::WindowlessChanged(this, QRect(left_, top_, width_, height_));
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    widget_->setEnabled(enabled_);
    NoteWindowlessChange();
}

void TControl::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    CaptionChanged();
}

void TControl::SetColor(TColor color) {
    color_ = color;
    parentColor_ = false;
    SyncStyle();
    widget_->update();
}

void TControl::SetParentColor(bool parentColor) {
    parentColor_ = parentColor;
    // SyncStyle compares only the font and the control's own colour, neither of which changes
    // here, so it would skip the hook.
    StyleChanged();
    widget_->update();
}

TColor TControl::EffectiveColor() const {
    // Climbs until a control uses its own colour: a label and its panel both with ParentColor show
    // the colour of the form holding the panel.
    if (parentColor_ && parent_ != nullptr) return parent_->EffectiveColor();
    return color_;
}

void TControl::SetFont(const TFont& font) {
    font_ = font;
    parentFont_ = false;
    SyncStyle();
}

void TControl::SyncStyle() {
    // Makes frequent calls cheap. The applied values are stored before StyleChanged runs, so a
    // nested SyncStyle returns here instead of recursing.
    if (styleApplied_ && appliedFont_ == font_ && appliedColor_ == color_) return;
    bool fontChanged = !styleApplied_ || !(appliedFont_ == font_);
    styleApplied_ = true;
    appliedFont_ = font_;
    appliedColor_ = color_;
    widget_->setFont(ToQFont(font_));
    StyleChanged();
    // Only a font change is handed to the children; each child's SyncStyle carries it further
    // down. Children with a font of their own keep it, as InheritFont decides.
    if (fontChanged) {
        if (auto* self = dynamic_cast<TWinControl*>(this)) {
            for (int i = 0; i < self->ControlCount(); ++i) {
                TControl* child = self->Controls(i);
                child->InheritFont(font_);
                child->SyncStyle();
            }
        }
    }
}

void TControl::InheritFont(const TFont& font) {
    if (!parentFont_) return;
    // A font that differs from the one last inherited was changed in place through Font(). For
    // example, after inheriting A and being edited to B, the control keeps B when the parent later
    // offers C, and stops following its parent.
    if (!(font_ == inheritedFont_)) {
        parentFont_ = false;
        return;
    }
    font_ = font;
    inheritedFont_ = font;
}

void TControl::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    if (cursor_ == crDefault) {
        widget_->unsetCursor();
    } else {
        widget_->setCursor(ToQCursor(cursor_));
    }
    NoteWindowlessChange();
}

void TControl::SetHint(const std::string& hint) {
    hint_ = hint;
    widget_->setToolTip(showHint_ ? detail::ToQt(hint_) : QString());
}

void TControl::SetShowHint(bool showHint) {
    showHint_ = showHint;
    widget_->setToolTip(showHint_ ? detail::ToQt(hint_) : QString());
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
    popupMenu_ = menu;
    // The token lets PopupMenu() return null once the menu has been freed, so the raw pointer is
    // not used after that.
    popupMenuAlive_ = menu != nullptr ? menu->AliveToken() : std::weak_ptr<void>();
}

void TControl::Click() {
    if (OnClick) detail::Guarded([&] { OnClick(this); });
}

void TControl::Invalidate() { widget_->update(); }

void TControl::Repaint() {
    SyncStyle();
    widget_->repaint();
}

void TControl::BringToFront() {
    widget_->raise();
    // Raising puts the widget above everything, so a control without a window has to sink below
    // the windowed ones again.
    if (!detail::IsWindowed(this)) detail::StackBelowWindowedSiblings(widget_);
}

void TControl::SendToBack() {
    widget_->lower();
    QWidget* holder = widget_->parentWidget();
    if (!detail::IsWindowed(this) || holder == nullptr) return;
    // A windowed control goes to the back of the windowed ones, still above the others,
    // which keep their order.
    std::vector<QWidget*> others;
    // The widgets are collected first because restacking reorders the very list being walked here.
    for (QObject* child : holder->children()) {
        TControl* control = detail::OwnControlOf(child);
        if (control != nullptr && !detail::IsWindowed(control)) others.push_back(control->Widget());
    }
    // Each one goes directly beneath the lowest windowed control, so working from the bottom up
    // keeps their order: W, A, B becomes A, W, B and then A, B, W.
    for (QWidget* other : others) detail::StackBelowWindowedSiblings(other);
}

void TControl::DispatchMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Remembered so that a release counts as a click only if the left button also went down on
    // this control.
    if (button == mbLeft) pressed_ = true;
    if (OnMouseDown) detail::Guarded([&] { OnMouseDown(this, button, shift, x, y); });
}

void TControl::DispatchMouseUp(TMouseButton button, TShiftState shift, int x, int y, bool inside) {
    std::weak_ptr<void> alive = AliveToken();
    bool wasPressed = pressed_ && button == mbLeft;
    // The press is cleared before the handler runs, because afterwards the control may no longer
    // exist.
    if (button == mbLeft) pressed_ = false;
    if (OnMouseUp) detail::Guarded([&] { OnMouseUp(this, button, shift, x, y); });
    if (alive.expired()) return;
    if (wasPressed && inside && ClicksOnMouseUp()) Click();
}

void TControl::DispatchKeyPress(char& key) {
    if (OnKeyPress) detail::Guarded([&] { OnKeyPress(this, key); });
}

void TControl::DispatchContextMenu(int globalX, int globalY) {
    if (TPopupMenu* menu = PopupMenu()) menu->Popup(globalX, globalY, this);
}

// ---- TWinControl -----------------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner, QWidget* widget) : TControl(owner, widget) {
    handle_ = detail::NewHandle(this);
}

// This runs before the base destructor frees the owned components, so a child that this control
// also owns has left both lists by then and is freed once.
TWinControl::~TWinControl() {
    detail::DropHandle(handle_);
    // Children go with their parent, as in the class library; each one leaves the list.
    while (!controls_.empty()) controls_.back()->Free();
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount()) return nullptr;
    return controls_[static_cast<size_t>(index)];
}

void TWinControl::RemoveControl(TControl* control) {
    // SetParent does the actual removal from the list. The check keeps a control that belongs to
    // another parent where it is.
    if (control != nullptr && control->Parent() == this) control->SetParent(nullptr);
}

intptr_t TWinControl::Perform(unsigned msg, uintptr_t wParam, intptr_t lParam) {
    // The message is handled before Perform returns; Result starts at 0 and is returned as the
    // handlers leave it.
    TMessage message{msg, wParam, lParam, 0};
    WndProc(message);
    return message.Result;
}

void TWinControl::WndProc(TMessage& message) { Dispatch(message); }

void TWinControl::Dispatch(TMessage& message) { detail::DefaultDispatch(this, message); }

void TWinControl::SetFocus() {
    // A form that is not shown yet gives the focus when it shows (as from its OnShow).
    TForm* form = GetParentForm(this);
    if (form != nullptr && form != this && !form->Visible()) {
        form->SetActiveControl(this);
        return;
    }
    Widget()->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const { return Widget()->hasFocus(); }

bool TWinControl::CanFocus() const { return Showing() && Enabled(); }

QWidget* TWinControl::ClientWidget() const { return Widget(); }

void TWinControl::Realign() {
    // Placing an aligned child makes it ask for a realign of this same parent. Such requests are
    // dropped while a pass is running, which stops endless recursion.
    if (aligning_) return;
    aligning_ = true;
    int left = 0;
    int top = 0;
    int right = ClientWidth();
    int bottom = ClientHeight();
    auto place = [&](TAlign which) {
        // Children with the same alignment are placed in the order they were inserted: two alTop
        // children of heights 20 and 30 get tops 0 and 20. Hidden ones take no room.
        for (TControl* c : controls_) {
            if (c->align_ != which || !c->visible_) continue;
            switch (which) {
            case alTop:
                c->SetBounds(left, top, right - left, c->height_);
                // The height is read after SetBounds, so the next child starts below the size the
                // control really took.
                top += c->height_;
                break;
            case alBottom:
                c->SetBounds(left, bottom - c->height_, right - left, c->height_);
                bottom -= c->height_;
                break;
            case alLeft:
                c->SetBounds(left, top, c->width_, bottom - top);
                left += c->width_;
                break;
            case alRight:
                c->SetBounds(right - c->width_, top, c->width_, bottom - top);
                right -= c->width_;
                break;
            // The free area is not reduced here, so several alClient children get the same
            // rectangle and lie over each other.
            case alClient: c->SetBounds(left, top, right - left, bottom - top); break;
            case alNone: break;
            }
        }
    };
    // The order decides who gets the corners: top and bottom span the full width, and the sides
    // fit between them. In a 200 by 100 area, an alTop child of height 20 and an alLeft child of
    // width 50 leave alClient the place (50, 20) with size 150 by 80.
    place(alTop);
    place(alBottom);
    place(alLeft);
    place(alRight);
    place(alClient);
    aligning_ = false;
}

}  // namespace ui
