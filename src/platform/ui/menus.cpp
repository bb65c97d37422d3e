/*
 * Maps a tree of menu items onto Qt menus. A TMenuItem has a QAction of its own, and the actions
 * of its sub-items go into a container: the bar or pop-up menu that a TMenu gives its root item,
 * or a QMenu made on demand for an item with sub-items. Insert and Remove change the tree, then
 * Rebuild fills the container again from it. Parents and children hold plain pointers to each
 * other, so an item that goes away has to unlink itself.
 */
#include "platform/ui/menus.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

#include "platform/ui/form.h"
#include "platform/ui/glyph.h"
#include "platform/ui/handles.h"
#include "platform/ui/qt_app.h"

namespace ui {

// ---- TMenuItem -------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {
    detail::EnsureQtApplication();
    action_ = new QAction();
    QObject::connect(action_, &QAction::triggered, [this] { Click(); });
}

// A freed sub-item takes itself out of items_ through its parent's Remove, which is what brings
// the loop to its end.
TMenuItem::~TMenuItem() {
    while (!items_.empty()) items_.back()->Free();
    if (parent_ != nullptr) parent_->Remove(this);
    // The action lives on until the event loop deletes it, and its handler holds this item's
    // pointer, so the connection must be cut now.
    action_->disconnect();
    // The action may be the one being triggered right now.
    action_->deleteLater();
    if (subMenu_ != nullptr) subMenu_->deleteLater();
}

void TMenuItem::SetCaption(const std::string& caption) {
    caption_ = caption;
    action_->setSeparator(IsLine());
    // A separator with a text is drawn as a section heading: the "-" would show beside it.
    action_->setText(IsLine() ? QString() : detail::ToQt(caption_));
}

void TMenuItem::SetVisible(bool visible) {
    visible_ = visible;
    action_->setVisible(visible);
}

void TMenuItem::SetEnabled(bool enabled) {
    enabled_ = enabled;
    action_->setEnabled(enabled);
}

// Qt ignores setChecked on an action that is not checkable, so that comes first. An unchecked item
// is not checkable, so a click does not tick it by itself.
void TMenuItem::SetChecked(bool checked) {
    checked_ = checked;
    action_->setCheckable(checked);
    action_->setChecked(checked);
}

void TMenuItem::SetDefault(bool isDefault) {
    default_ = isDefault;
    QFont font = action_->font();
    font.setBold(isDefault);
    action_->setFont(font);
}

// Created on first use. Loading a picture straight into the returned bitmap updates the icon
// through OnChange.
TBitmap* TMenuItem::Bitmap() {
    if (!bitmap_) {
        bitmap_ = std::make_unique<TBitmap>();
        bitmap_->OnChange = [this] { RefreshIcon(); };
    }
    return bitmap_.get();
}

void TMenuItem::SetBitmap(const TBitmap* bitmap) {
    Bitmap()->Assign(bitmap);
    RefreshIcon();
}

void TMenuItem::RefreshIcon() {
    action_->setIcon(bitmap_ && !bitmap_->Empty() ? detail::GlyphIcon(*bitmap_) : QIcon());
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<size_t>(index)];
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (item == nullptr || item == this || index < 0 || index > Count()) return;
    // An item has one parent at a time. Remove sets parent_ to null, so the new parent is stored
    // after it.
    if (item->parent_ != nullptr) item->parent_->Remove(item);
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    Rebuild();
}

void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
    Rebuild();
}

// The item is taken out but not freed. A bad index gives null, which Remove does not find and
// ignores.
void TMenuItem::Delete(int index) { Remove(Items(index)); }

void TMenuItem::Clear() {
    while (!items_.empty()) items_.back()->Free();
}

void TMenuItem::Click() {
    if (OnClick) detail::Guarded([&] { OnClick(this); });
}

// TMenu marks just its root item, so the search climbs to the top; a tree that belongs to no menu
// gives null.
TMenu* TMenuItem::Menu() const {
    const TMenuItem* item = this;
    while (item->parent_ != nullptr) item = item->parent_;
    return item->menu_;
}

void TMenuItem::SetContainer(QWidget* container) {
    container_ = container;
    Rebuild();
}

// A container set from outside wins over a submenu. When the last sub-item is gone, the submenu is
// detached so that the entry acts as a plain one again, but it is kept for later use.
QWidget* TMenuItem::Container() {
    if (container_ != nullptr) return container_;
    if (items_.empty()) {
        if (subMenu_ != nullptr) action_->setMenu(nullptr);
        return nullptr;
    }
    if (subMenu_ == nullptr) subMenu_ = new QMenu();
    if (action_->menu() != subMenu_) action_->setMenu(subMenu_);
    return subMenu_;
}

void TMenuItem::Rebuild() {
    QWidget* container = Container();
    if (container == nullptr) return;
    // Refilling from scratch keeps the order equal to items_. The loop runs over a copy of the
    // list, and removeAction does not delete the actions, which belong to the items.
    for (QAction* action : container->actions()) container->removeAction(action);
    for (TMenuItem* item : items_) container->addAction(item->action_);
}

// ---- TMenu -----------------------------------------------------------------------------

TMenu::TMenu(TComponent* owner) : TComponent(owner) {
    items_ = new TMenuItem(this);
    items_->SetMenu(this);
    handle_ = detail::NewHandle(nullptr);
}

TMenu::~TMenu() { detail::DropHandle(handle_); }

void TMenu::SetRootContainer(QWidget* container) { items_->SetContainer(container); }

// ---- TMainMenu -------------------------------------------------------------------------

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {
    // The base constructor has already made the root item, and with it the Qt application that a
    // widget needs.
    bar_ = new QMenuBar();
    bar_->hide();
    SetRootContainer(bar_);
}

TMainMenu::~TMainMenu() {
    if (form_ != nullptr) form_->SetMenu(nullptr);
    // The root item still exists after this and may rebuild when its entries go, so it must not
    // keep a pointer to the bar.
    Items()->SetContainer(nullptr);
    bar_->deleteLater();
}

void TMainMenu::AttachToForm(TForm* form) {
    form_ = form;
    // Qt hides a widget when its parent changes, so show() has to come after.
    bar_->setParent(form->Widget());
    bar_->show();
}

void TMainMenu::DetachFromForm() {
    form_ = nullptr;
    bar_->hide();
    // Without a parent the bar is not destroyed along with the form's widget and can be attached
    // again.
    bar_->setParent(nullptr);
}

// ---- TPopupMenu ------------------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {
    menu_ = new QMenu();
    SetRootContainer(menu_);
    windowHandle_ = detail::NewHandle(nullptr);
}

TPopupMenu::~TPopupMenu() {
    detail::DropHandle(windowHandle_);
    Items()->SetContainer(nullptr);
    menu_->deleteLater();
}

// The component is stored before OnPopup so that the handler can ask for it. The handler may fill
// the menu, so the test for an empty one comes after it, or free the menu, which the token
// detects.
void TPopupMenu::Popup(int x, int y, TControl* component) {
    popupComponent_ = component;
    std::weak_ptr<void> alive = AliveToken();
    if (OnPopup) detail::Guarded([&] { OnPopup(this); });
    if (alive.expired()) return;
    // A menu without items shows nothing, as the system's does; Qt would open an empty one
    // that takes the next click.
    if (menu_->isEmpty()) return;
    menu_->popup(QPoint(x, y));
}

}  // namespace ui
