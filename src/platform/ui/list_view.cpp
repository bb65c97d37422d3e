/*
 * Shows columns and items in a QTreeWidget, where a TListItem owns one top-level row. Captions,
 * sub-items and image indexes are kept in the item, and Refresh copies them into its row when the
 * item, the columns or the image list change. Sorting reorders the item vector first, then
 * ShowOrder puts the rows in the same order. Selection is kept in the Qt row alone.
 */
#include "platform/ui/list_view.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <strings.h>

#include "platform/ui/image_list.h"
#include "platform/ui/qt_app.h"

namespace ui {

namespace {

QTreeWidget* WidgetOf(const TListView* view) { return static_cast<QTreeWidget*>(view->Widget()); }

}  // namespace

// ---- Columns ---------------------------------------------------------------------------

void TListColumn::SetCaption(const std::string& caption) {
    caption_ = caption;
    view_->ColumnsChanged();
}

void TListColumn::SetWidth(int width) {
    width_ = width;
    view_->ColumnsChanged();
}

// The new column's index is the count before it is added, so the first gets 0. It must be in the
// vector before ColumnsChanged, which builds the header from there.
TListColumn* TListColumns::Add() {
    columns_.push_back(std::make_unique<TListColumn>(view_, Count()));
    view_->ColumnsChanged();
    return columns_.back().get();
}

TListColumn* TListColumns::Items(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return columns_[static_cast<size_t>(index)].get();
}

void TListColumns::Clear() {
    columns_.clear();
    view_->ColumnsChanged();
}

// ---- Items -----------------------------------------------------------------------------

TListItem::TListItem(TListView* view) : view_(view), item_(new QTreeWidgetItem()) {
    // Callers edit the sub-items directly through SubItems(), so the row learns of a change from
    // this hook.
    subItems_.OnChange = [this] { Refresh(); };
}

// The hook goes first, so that nothing can call Refresh on a deleted row. Deleting a
// QTreeWidgetItem also takes it out of its tree.
TListItem::~TListItem() {
    subItems_.OnChange = nullptr;
    delete item_;
}

// The sort that may follow can move the item, so an index read before this call may no longer be
// right.
void TListItem::SetCaption(const std::string& caption) {
    caption_ = caption;
    Refresh();
    view_->ItemCaptionChanged();
}

void TListItem::SetImageIndex(int index) {
    imageIndex_ = index;
    Refresh();
}

int TListItem::SubItemImages(int index) const {
    if (index < 0 || index >= static_cast<int>(subItemImages_.size())) return -1;
    return subItemImages_[static_cast<size_t>(index)];
}

// Gaps are filled with -1, "no image": setting index 2 on an empty list gives -1, -1, image. The
// sub-item itself need not exist yet.
void TListItem::SetSubItemImages(int index, int image) {
    if (index < 0) return;
    if (index >= static_cast<int>(subItemImages_.size())) subItemImages_.resize(static_cast<size_t>(index) + 1, -1);
    subItemImages_[static_cast<size_t>(index)] = image;
    Refresh();
}

void TListItem::SetData(intptr_t data) {
    data_ = data;
    view_->ItemDataChanged();
}

bool TListItem::Selected() const { return item_->isSelected(); }

void TListItem::SetSelected(bool selected) { item_->setSelected(selected); }

int TListItem::Index() const { return view_->Items()->IndexOf(this); }

// Column 0 holds the caption, and sub-item i goes to column i + 1.
void TListItem::Refresh() {
    TImageList* images = view_->SmallImages();
    auto icon = [&](int index) { return images != nullptr ? images->Icon(index) : QIcon(); };
    item_->setText(0, detail::ToQt(caption_));
    item_->setIcon(0, icon(imageIndex_));
    for (int i = 0; i < subItems_.Count(); ++i) {
        item_->setText(i + 1, detail::ToQt(subItems_.Strings(i)));
        item_->setIcon(i + 1, icon(SubItemImages(i)));
    }
    // Blanks the cells left over from a longer list of sub-items: going from three to one leaves
    // four columns in the row, so columns 2 and 3 lose their text. An image set for such a cell is
    // still shown.
    for (int i = subItems_.Count(); i + 1 < item_->columnCount(); ++i) {
        item_->setText(i + 1, QString());
        item_->setIcon(i + 1, icon(SubItemImages(i)));
    }
}

TListItems::~TListItems() { items_.clear(); }

// The row goes to the end whatever the sort type; a sort happens later, when a caption or data is
// set.
TListItem* TListItems::Add() {
    items_.push_back(std::make_unique<TListItem>(view_));
    WidgetOf(view_)->addTopLevelItem(items_.back()->QtItem());
    return items_.back().get();
}

TListItem* TListItems::Item(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

int TListItems::IndexOf(const TListItem* item) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == item) return static_cast<int>(i);
    }
    return -1;
}

// Destroying the item removes its row as well, and the items after it move down by one index.
void TListItems::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    items_.erase(items_.begin() + index);
}

void TListItems::Clear() { items_.clear(); }

// ---- TListView -------------------------------------------------------------------------

TListView::TListView(TComponent* owner) : TWinControl(owner, detail::NewWidget<QTreeWidget>()) {
    QTreeWidget* list = WidgetOf(this);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setSectionsClickable(true);
    list->header()->setStretchLastSection(false);
    SetColor(clWindow);
    SetBounds(0, 0, 250, 150);
    WatchInner(list->viewport());
    QObject::connect(list->header(), &QHeaderView::sectionClicked, SignalContext(), [this](int section) {
        // The widget keeps one section even when there are no columns, so Items may return null
        // here.
        TListColumn* column = columns_.Items(section);
        if (column != nullptr && OnColumnClick) detail::Guarded([&] { OnColumnClick(this, column); });
    });
    ColumnsChanged();
}

// OnCompare is dropped first, so no sort can call into the program while the items are being
// destroyed.
TListView::~TListView() {
    OnCompare = nullptr;
    items_.Clear();
}

TListItem* TListView::Selected() const {
    for (int i = 0; i < items_.Count(); ++i) {
        if (items_.Item(i)->Selected()) return items_.Item(i);
    }
    return nullptr;
}

void TListView::SetRowSelect(bool rowSelect) {
    rowSelect_ = rowSelect;
    WidgetOf(this)->setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

// Rows hold their own icons, so they are all filled again here. A picture added to the list later
// shows up in a row at its next Refresh.
void TListView::SetSmallImages(TImageList* images) {
    smallImages_ = images;
    for (int i = 0; i < items_.Count(); ++i) items_.Item(i)->Refresh();
}

void TListView::SetSortType(TSortType sortType) {
    sortType_ = sortType;
    if (sortType != stNone) AlphaSort();
}

void TListView::ColumnsChanged() {
    QTreeWidget* list = WidgetOf(this);
    // At least one column is kept so that item captions have a place before any column is added;
    // the header is hidden in that case.
    int count = std::max(1, columns_.Count());
    list->setColumnCount(count);
    QStringList captions;
    for (int i = 0; i < columns_.Count(); ++i) captions << detail::ToQt(columns_.Items(i)->Caption());
    list->setHeaderLabels(captions);
    list->setHeaderHidden(columns_.Count() == 0);
    for (int i = 0; i < columns_.Count(); ++i) list->setColumnWidth(i, columns_.Items(i)->Width());
    for (int i = 0; i < items_.Count(); ++i) items_.Item(i)->Refresh();
}

void TListView::ItemCaptionChanged() {
    if (sortType_ == stText || sortType_ == stBoth) AlphaSort();
}

void TListView::ItemDataChanged() {
    if (sortType_ == stData || sortType_ == stBoth) AlphaSort();
}

// Setting a caption or data inside OnCompare could start another sort; sorting_ turns that one
// away with false. The handler must give a consistent order and must not add or delete items,
// because the vector is being rearranged while it runs.
bool TListView::AlphaSort() {
    if (sorting_) return false;
    sorting_ = true;
    auto less = [this](const std::unique_ptr<TListItem>& a, const std::unique_ptr<TListItem>& b) {
        // Starting from 0 means that a handler which leaves compare alone declares the items
        // equal, and they keep their order.
        int compare = 0;
        if (OnCompare) {
            detail::Guarded([&] { OnCompare(this, a.get(), b.get(), 0, compare); });
        } else {
            compare = strcasecmp(a->Caption().c_str(), b->Caption().c_str());
        }
        return compare < 0;
    };
    std::stable_sort(items_.items_.begin(), items_.items_.end(), less);
    ShowOrder();
    sorting_ = false;
    return true;
}

// Selection is saved before the rows are taken out, since a row loses it on leaving the tree, and
// is put back by position once they are all in again. takeTopLevelItem does not delete the row, so
// the items' pointers stay valid.
void TListView::ShowOrder() {
    QTreeWidget* list = WidgetOf(this);
    std::vector<bool> selected;
    for (auto& item : items_.items_) selected.push_back(item->Selected());
    while (list->topLevelItemCount() > 0) list->takeTopLevelItem(0);
    for (auto& item : items_.items_) list->addTopLevelItem(item->QtItem());
    for (size_t i = 0; i < selected.size(); ++i) items_.items_[i]->SetSelected(selected[i]);
}

}  // namespace ui
