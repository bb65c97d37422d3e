// List views in report style: columns, items with a caption, sub-items and their images.
// AlphaSort orders the items through OnCompare, keeping equal items in their order; with
// SortType stText or stBoth a new caption sorts again, with stData or stBoth new data does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/sort_type.h"
#include "platform/ui/strings.h"

class QTreeWidgetItem;

namespace ui {

class TImageList;
class TListView;

enum TViewStyle : uint8_t { vsIcon, vsSmallIcon, vsList, vsReport };

class TListColumn {
public:
    TListColumn(TListView* view, int index) : view_(view), index_(index) {}
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    int Width() const { return width_; }
    void SetWidth(int width);
    int Index() const { return index_; }

private:
    TListView* view_;
    int index_;
    std::string caption_;
    int width_ = 50;
};

class TListColumns {
public:
    explicit TListColumns(TListView* view) : view_(view) {}
    TListColumn* Add();
    int Count() const { return static_cast<int>(columns_.size()); }
    TListColumn* Items(int index) const;
    void Clear();

private:
    TListView* view_;
    std::vector<std::unique_ptr<TListColumn>> columns_;
};

class TListItem {
public:
    explicit TListItem(TListView* view);
    ~TListItem();
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    TStrings* SubItems() { return &subItems_; }
    const TStrings* SubItems() const { return &subItems_; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    // -1 = no image for that sub-item.
    int SubItemImages(int index) const;
    void SetSubItemImages(int index, int image);
    intptr_t Data() const { return data_; }
    void SetData(intptr_t data);
    bool Selected() const;
    void SetSelected(bool selected);
    int Index() const;

    // The layer's own.
    QTreeWidgetItem* QtItem() const { return item_; }
    void Refresh();

private:
    TListView* view_;
    std::string caption_;
    TStrings subItems_;
    std::vector<int> subItemImages_;
    int imageIndex_ = -1;
    intptr_t data_ = 0;
    QTreeWidgetItem* item_ = nullptr;
};

class TListItems {
public:
    explicit TListItems(TListView* view) : view_(view) {}
    ~TListItems();
    TListItem* Add();
    int Count() const { return static_cast<int>(items_.size()); }
    TListItem* Item(int index) const;
    int IndexOf(const TListItem* item) const;
    void Delete(int index);
    void Clear();

private:
    friend class TListView;
    TListView* view_;
    std::vector<std::unique_ptr<TListItem>> items_;
};

// Compare's result: negative when item1 goes first, positive when item2 does, 0 for equal.
using TLVCompareEvent =
    std::function<void(TObject* sender, TListItem* item1, TListItem* item2, int data, int& compare)>;
using TLVColumnClickEvent = std::function<void(TObject* sender, TListColumn* column)>;

class TListView : public TWinControl {
public:
    explicit TListView(TComponent* owner);
    ~TListView() override;

    TListColumns* Columns() { return &columns_; }
    TListItems* Items() { return &items_; }
    // The first selected item, or null.
    TListItem* Selected() const;
    TViewStyle ViewStyle() const { return viewStyle_; }
    void SetViewStyle(TViewStyle style) { viewStyle_ = style; }
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool rowSelect);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    TImageList* SmallImages() const { return smallImages_; }
    void SetSmallImages(TImageList* images);
    TSortType SortType() const { return sortType_; }
    void SetSortType(TSortType sortType);

    // Sorts through OnCompare (captions ignoring case when it is not set); stable.
    bool AlphaSort();

    TLVCompareEvent OnCompare;
    TLVColumnClickEvent OnColumnClick;

    // The layer's own.
    void ColumnsChanged();
    void ItemCaptionChanged();
    void ItemDataChanged();

private:
    void ShowOrder();

    TListColumns columns_{this};
    TListItems items_{this};
    TViewStyle viewStyle_ = vsIcon;
    bool rowSelect_ = false;
    bool readOnly_ = false;
    TImageList* smallImages_ = nullptr;
    TSortType sortType_ = stNone;
    bool sorting_ = false;
};

}  // namespace ui
