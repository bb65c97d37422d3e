// Controls: the base control (placement, visibility, caption, font, colour, mouse events)
// and the windowed control, which has a window handle, children and a window procedure.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/component.h"
#include "platform/ui/cursors.h"
#include "platform/ui/graphics.h"

class QObject;
class QWidget;

namespace ui {

class TWinControl;
class TPopupMenu;

struct HWND__;
using HWND = HWND__*;

enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

using TShiftState = unsigned;
constexpr TShiftState ssShift = 0x01;
constexpr TShiftState ssAlt = 0x02;
constexpr TShiftState ssCtrl = 0x04;
constexpr TShiftState ssLeft = 0x08;
constexpr TShiftState ssRight = 0x10;
constexpr TShiftState ssMiddle = 0x20;
// The press is the second of a double click.
constexpr TShiftState ssDouble = 0x40;

using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
// The key is a cp1252 character; setting it to 0 swallows it.
using TKeyPressEvent = std::function<void(TObject* sender, char& key)>;

// A window message as a window procedure receives it.
struct TMessage {
    unsigned Msg = 0;
    uintptr_t WParam = 0;
    intptr_t LParam = 0;
    intptr_t Result = 0;
};

class TControl : public TComponent {
public:
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    // Inserts the control into another windowed control (null takes it out).
    void SetParent(TWinControl* parent);

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
    void SetTop(int top) { SetBounds(left_, top, width_, height_); }
    void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
    virtual void SetBounds(int left, int top, int width, int height);
    // The inner area children are placed in; for most controls the whole control.
    virtual int ClientWidth() const { return width_; }
    virtual int ClientHeight() const { return height_; }
    virtual void SetClientWidth(int width) { SetWidth(width); }
    virtual void SetClientHeight(int height) { SetHeight(height); }

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible here and in every parent up to a shown form.
    virtual bool Showing() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // Caption and Text are one text (cp1252), as in the class library.
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    const std::string& Text() const { return Caption(); }
    void SetText(const std::string& text) { SetCaption(text); }

    // Each class has its own default colour (button face unless it says otherwise); only
    // the classes that take their parent's by default (labels) start with ParentColor.
    TColor Color() const { return color_; }
    // Setting a colour ends ParentColor: the control then paints its own background.
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool parentColor);
    // The font may be changed in place; the control applies it before it next paints or
    // measures. SetFont applies at once.
    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);
    // Whether the control takes its parent's font: until its own font is set or changed.
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool parentFont) { parentFont_ = parentFont; }

    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool showHint);

    TPopupMenu* PopupMenu() const { return popupMenuAlive_.expired() ? nullptr : popupMenu_; }
    void SetPopupMenu(TPopupMenu* menu);

    // Fires OnClick whatever Enabled and Visible say.
    virtual void Click();
    void Invalidate();
    void Repaint();
    void Update() { Repaint(); }
    void Refresh() { Repaint(); }
    void BringToFront();
    void SendToBack();

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TKeyPressEvent OnKeyPress;

    // Shown without a widget on screen (see windowless.h); the widget still carries the
    // control's place, cursor and hint.
    bool Windowless() const { return windowless_; }

    // The layer's own: the Qt widget behind the control.
    QWidget* Widget() const { return widget_; }
    // Applies a changed font and colour to the widget (before painting and measuring).
    void SyncStyle();
    // Called by the event bridge.
    void DispatchMouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void DispatchMouseUp(TMouseButton button, TShiftState shift, int x, int y, bool inside);
    void DispatchKeyPress(char& key);
    void DispatchContextMenu(int globalX, int globalY);

protected:
    // The control takes ownership of the widget.
    TControl(TComponent* owner, QWidget* widget);

    // The context of the control's signal connections: they end when the control goes.
    QObject* SignalContext() const { return bridge_; }
    // Mouse events of an inner widget (a scroll area's viewport) count as the control's.
    void WatchInner(QWidget* inner);
    // A text the user typed: stored without CaptionChanged.
    void StoreCaption(const std::string& caption) { caption_ = caption; }
    // The colour the control's background shows: its own, or its parent's.
    TColor EffectiveColor() const;

    void SetWindowless(bool windowless);

    // Hooks for the concrete controls.
    virtual void CaptionChanged() {}
    virtual void StyleChanged() {}
    virtual void BoundsChanged() {}
    // Controls that fire OnClick from their own widget signal (buttons, lists) say so.
    virtual bool ClicksOnMouseUp() const { return true; }
    // Places the widget; forms override (their frame is the window's).
    virtual void ApplyGeometry();
    virtual void ApplyVisibility();

private:
    friend class TWinControl;
    void RequestParentRealign();
    void InheritFont(const TFont& font);
    // The cursor of a mouse resting on a windowless control follows its change.
    void NoteWindowlessChange() const;

    QWidget* widget_ = nullptr;
    QObject* bridge_ = nullptr;
    TWinControl* parent_ = nullptr;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    TAlign align_ = alNone;
    bool visible_ = true;
    bool enabled_ = true;
    std::string caption_;
    TColor color_ = clBtnFace;
    bool parentColor_ = false;
    TFont font_;
    bool parentFont_ = true;
    // The font last taken from the parent: a font that differs from it was changed here.
    TFont inheritedFont_;
    bool styleApplied_ = false;
    TFont appliedFont_;
    TColor appliedColor_ = clDefault;
    TCursor cursor_ = crDefault;
    std::string hint_;
    bool showHint_ = false;
    TPopupMenu* popupMenu_ = nullptr;
    std::weak_ptr<void> popupMenuAlive_;
    bool pressed_ = false;
    bool windowless_ = false;
};

class TWinControl : public TControl {
public:
    ~TWinControl() override;

    HWND Handle() const { return handle_; }

    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int index) const;
    void InsertControl(TControl* control) { control->SetParent(this); }
    void RemoveControl(TControl* control);

    // Window messages: Perform hands the message to WndProc, which hands it to Dispatch.
    // Forms override either to drop or handle messages; Dispatch's default handles
    // WM_CLOSE (forms close) and WM_PAINT (repaint).
    intptr_t Perform(unsigned msg, uintptr_t wParam = 0, intptr_t lParam = 0);
    virtual void WndProc(TMessage& message);
    virtual void Dispatch(TMessage& message);

    void SetFocus();
    bool Focused() const;
    bool CanFocus() const;

    // Lays aligned children out in the client area.
    void Realign();

    // The layer's own: where child widgets go.
    virtual QWidget* ClientWidget() const;

protected:
    TWinControl(TComponent* owner, QWidget* widget);

private:
    friend class TControl;
    HWND handle_ = nullptr;
    std::vector<TControl*> controls_;
    bool aligning_ = false;
};

}  // namespace ui
