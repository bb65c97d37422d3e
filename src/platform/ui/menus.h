// Menus: a main menu on a form's menu bar, pop-up menus on controls, and their items.
// Captions are shown verbatim ("-" is a separator; no hot keys are ever added).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/component.h"
#include "platform/ui/control.h"
#include "platform/ui/graphics.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace ui {

class TForm;
class TMenu;

enum TMenuAutoFlag : uint8_t { maAutomatic, maManual, maParent };

// An item frees its sub-items; freeing an item early takes it out of its parent.
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool IsLine() const { return caption_ == "-"; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    // The default item of a menu is shown in bold.
    bool Default() const { return default_; }
    void SetDefault(bool isDefault);
    TMenuAutoFlag AutoHotkeys() const { return autoHotkeys_; }
    void SetAutoHotkeys(TMenuAutoFlag flag) { autoHotkeys_ = flag; }
    // The item's picture; load into it or replace it (a copy is kept).
    TBitmap* Bitmap();
    void SetBitmap(const TBitmap* bitmap);

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const;
    TMenuItem* Parent() const { return parent_; }
    int IndexOf(const TMenuItem* item) const;
    int MenuIndex() const { return parent_ == nullptr ? -1 : parent_->IndexOf(this); }
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Takes the item out without freeing it.
    void Remove(TMenuItem* item);
    void Delete(int index);
    // Frees every sub-item.
    void Clear();

    // Fires OnClick whatever Enabled and Visible say.
    void Click();
    TNotifyEvent OnClick;

    // The layer's own.
    QAction* Action() const { return action_; }
    void SetContainer(QWidget* container);
    TMenu* Menu() const;
    void SetMenu(TMenu* menu) { menu_ = menu; }

private:
    void Rebuild();
    void RefreshIcon();
    QWidget* Container();

    std::string caption_;
    bool visible_ = true;
    bool enabled_ = true;
    bool checked_ = false;
    bool default_ = false;
    TMenuAutoFlag autoHotkeys_ = maAutomatic;
    std::unique_ptr<TBitmap> bitmap_;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;
    QAction* action_ = nullptr;
    QMenu* subMenu_ = nullptr;
    QWidget* container_ = nullptr;
};

class TMenu : public TComponent {
public:
    ~TMenu() override;
    // The root item; the menu's entries are its sub-items.
    TMenuItem* Items() const { return items_; }
    // A menu handle: messages sent to it are accepted and do nothing.
    HWND Handle() const { return handle_; }
    TMenuAutoFlag AutoHotkeys() const { return autoHotkeys_; }
    void SetAutoHotkeys(TMenuAutoFlag flag) { autoHotkeys_ = flag; }

protected:
    explicit TMenu(TComponent* owner);
    void SetRootContainer(QWidget* container);

private:
    TMenuItem* items_ = nullptr;
    HWND handle_ = nullptr;
    TMenuAutoFlag autoHotkeys_ = maAutomatic;
};

class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;

    // The layer's own: the menu bar and the form that shows it.
    QMenuBar* Bar() const { return bar_; }
    void AttachToForm(TForm* form);
    void DetachFromForm();

private:
    QMenuBar* bar_ = nullptr;
    TForm* form_ = nullptr;
};

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;

    // OnPopup, then the menu at screen position (x, y); returns at once.
    void Popup(int x, int y, TControl* component = nullptr);
    // The control the menu was last shown for.
    TControl* PopupComponent() const { return popupComponent_; }
    // The window of the shown menu: messages sent to it are accepted and do nothing.
    HWND WindowHandle() const { return windowHandle_; }
    TNotifyEvent OnPopup;

    QMenu* QtMenu() const { return menu_; }

private:
    QMenu* menu_ = nullptr;
    TControl* popupComponent_ = nullptr;
    HWND windowHandle_ = nullptr;
};

}  // namespace ui
