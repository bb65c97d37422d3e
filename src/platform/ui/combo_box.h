// Combo boxes: a list of texts with an edit (csDropDown) or a fixed choice (csDropDownList).
#pragma once

#include "platform/ui/control.h"
#include "platform/ui/strings.h"

namespace ui {

enum TComboBoxStyle : uint8_t { csDropDown, csDropDownList };

class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* owner);

    // Changing the items keeps the chosen index when it still exists.
    TStrings* Items() { return &items_; }
    // -1 = nothing chosen.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);

    // Fired when the user picks an item or types (not when the program sets ItemIndex).
    TNotifyEvent OnChange;

protected:
    void CaptionChanged() override;
    bool ClicksOnMouseUp() const override { return false; }

private:
    void ItemsChanged();
    TStrings items_;
    int itemIndex_ = -1;
    TComboBoxStyle style_ = csDropDown;
    bool updating_ = false;
};

}  // namespace ui
