/*
 * Keeps an item list, a chosen index and the control's text in step with a QComboBox. User actions
 * arrive through the two Qt signals and update the fields. Changes made by the program go the
 * other way and write to the widget with updating_ set, so that the signals this raises are not
 * taken for user input.
 */
#include "platform/ui/combo_box.h"

#include <QComboBox>
#include <QLineEdit>

#include "platform/ui/qt_app.h"

namespace ui {

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner, detail::NewWidget<QComboBox>()) {
    auto* box = static_cast<QComboBox*>(Widget());
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    SetColor(clWindow);
    SetBounds(0, 0, 145, 21);
    items_.OnChange = [this] { ItemsChanged(); };
    QObject::connect(box, QOverload<int>::of(&QComboBox::activated), SignalContext(), [this](int index) {
        if (updating_) return;
        itemIndex_ = index;
        StoreCaption(items_.Strings(index));
        if (OnChange) detail::Guarded([&] { OnChange(this); });
        Click();
    });
    QObject::connect(box, &QComboBox::editTextChanged, SignalContext(), [this](const QString& text) {
        if (updating_ || style_ != csDropDown) return;
        StoreCaption(detail::FromQt(text));
        itemIndex_ = items_.IndexOf(Text());
        if (OnChange) detail::Guarded([&] { OnChange(this); });
    });
}

void TComboBox::ItemsChanged() {
    auto* box = static_cast<QComboBox*>(Widget());
    updating_ = true;
    box->clear();
    for (const std::string& item : items_.Items()) box->addItem(detail::ToQt(item));
    // The position is kept, not the text: with index 2 chosen, a rebuilt list of three items
    // selects its third, and a list of two selects nothing.
    if (itemIndex_ >= items_.Count()) itemIndex_ = -1;
    box->setCurrentIndex(itemIndex_);
    if (style_ == csDropDown) box->setEditText(detail::ToQt(Text()));
    updating_ = false;
}

void TComboBox::SetItemIndex(int index) {
    // An index outside the list counts as no choice: with 3 items, both 3 and -5 become -1 and the
    // caption becomes empty.
    if (index < -1 || index >= items_.Count()) index = -1;
    itemIndex_ = index;
    StoreCaption(index >= 0 ? items_.Strings(index) : std::string());
    updating_ = true;
    auto* box = static_cast<QComboBox*>(Widget());
    box->setCurrentIndex(index);
    if (style_ == csDropDown) box->setEditText(detail::ToQt(Text()));
    updating_ = false;
}

void TComboBox::SetStyle(TComboBoxStyle style) {
    style_ = style;
    updating_ = true;
    static_cast<QComboBox*>(Widget())->setEditable(style == csDropDown);
    updating_ = false;
    SetItemIndex(itemIndex_);
}

void TComboBox::CaptionChanged() {
    int index = items_.IndexOf(Text());
    // A fixed choice can show only an item, so SetItemIndex replaces the caption just set with the
    // matching item's own text.
    if (style_ == csDropDownList) {
        SetItemIndex(index);
        return;
    }
    itemIndex_ = index;
    updating_ = true;
    auto* box = static_cast<QComboBox*>(Widget());
    box->setCurrentIndex(index);
    box->setEditText(detail::ToQt(Text()));
    updating_ = false;
}

}  // namespace ui
