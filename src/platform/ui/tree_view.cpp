/*
 * Keeps a tree of nodes in step with the items of a QTreeWidget. Parents own their child nodes,
 * the node list owns the roots, and each node holds the Qt item that mirrors it, while the item
 * stores a pointer back. Insertion, deletion and sorting must change both sides alike, since
 * positions are shared. The view's selected_ is the record of the selection: Qt's signal updates
 * it, and updating_ silences that signal while the code itself moves the current item.
 */
#include "platform/ui/tree_view.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/ui/image_list.h"
#include "platform/ui/qt_app.h"

namespace ui {

namespace {

QTreeWidget* WidgetOf(const TTreeView* view) { return static_cast<QTreeWidget*>(view->Widget()); }

TTreeNode* NodeOf(const QTreeWidgetItem* item) {
    if (item == nullptr) return nullptr;
    return reinterpret_cast<TTreeNode*>(item->data(0, Qt::UserRole).value<quintptr>());
}

}  // namespace

// Zero comes back only for identical texts. Between "b" and "B" strcasecmp ties and strcmp is
// positive, so the negated result puts "b" first.
int CompareNodeText(const std::string& a, const std::string& b) {
    int c = strcasecmp(a.c_str(), b.c_str());
    if (c != 0) return c;
    return -std::strcmp(a.c_str(), b.c_str());
}

// ---- TTreeNode -------------------------------------------------------------------------

TTreeNode::TTreeNode(TTreeView* view, TTreeNode* parent) : view_(view), parent_(parent), item_(new QTreeWidgetItem()) {
    // The way back from a Qt item to its node; NodeOf reads it when Qt reports a new current item.
    item_->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
}

// Children go first because deleting a Qt item also deletes the items below it, which would leave
// the child nodes with dangling pointers. Each destroyed node reports to the view, so a selection
// deep in a deleted branch is noticed too.
TTreeNode::~TTreeNode() {
    children_.clear();
    view_->NodeGoing(this);
    delete item_;
}

void TTreeNode::SetText(const std::string& text) {
    text_ = text;
    item_->setText(0, detail::ToQt(text));
}

void TTreeNode::SetImageIndex(int index) {
    imageIndex_ = index;
    RefreshIcon();
}

void TTreeNode::SetSelectedIndex(int index) {
    selectedIndex_ = index;
    RefreshIcon();
}

// The selected image applies only while the node is selected and has one: with image 2 and
// selected index -1 the icon stays 2. Without an image list the icon is cleared.
void TTreeNode::RefreshIcon() {
    TImageList* images = view_->Images();
    item_->setIcon(0, images != nullptr ? images->Icon(Selected() && selectedIndex_ >= 0 ? selectedIndex_ : imageIndex_)
                                        : QIcon());
}

int TTreeNode::Level() const {
    int level = 0;
    for (TTreeNode* p = parent_; p != nullptr; p = p->parent_) ++level;
    return level;
}

TTreeNode* TTreeNode::Item(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

int TTreeNode::Index() const {
    const auto& siblings = parent_ != nullptr ? parent_->children_ : view_->Items()->roots_;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) return static_cast<int>(i);
    }
    return -1;
}

int TTreeNode::AbsoluteIndex() const {
    TTreeNodes* nodes = view_->Items();
    for (int i = 0; i < nodes->Count(); ++i) {
        if (nodes->Item(i) == this) return i;
    }
    return -1;
}

bool TTreeNode::Expanded() const { return item_->isExpanded(); }

void TTreeNode::Expand(bool recurse) {
    item_->setExpanded(true);
    if (recurse) {
        for (auto& c : children_) c->Expand(true);
    }
}

void TTreeNode::Collapse(bool recurse) {
    item_->setExpanded(false);
    if (recurse) {
        for (auto& c : children_) c->Collapse(true);
    }
}

bool TTreeNode::Selected() const { return view_->Selected() == this; }

// ---- TTreeNodes ------------------------------------------------------------------------

TTreeNodes::~TTreeNodes() { roots_.clear(); }

std::vector<std::unique_ptr<TTreeNode>>& TTreeNodes::SiblingsOf(TTreeNode* parent) {
    return parent != nullptr ? parent->children_ : roots_;
}

// Counts on the siblings being in text order already. Between "Apple" and "pear", "Banana" gets
// position 1. A later SetText does not move the node.
int TTreeNodes::InsertPosition(const std::vector<std::unique_ptr<TTreeNode>>& siblings, const std::string& text) const {
    if (!view_->SortsByText()) return static_cast<int>(siblings.size());
    int position = 0;
    while (position < static_cast<int>(siblings.size()) &&
           CompareNodeText(siblings[static_cast<size_t>(position)]->Text(), text) <= 0) {
        ++position;
    }
    return position;
}

TTreeNode* TTreeNodes::Insert(TTreeNode* parent, const std::string& text, intptr_t data) {
    auto& siblings = SiblingsOf(parent);
    int position = InsertPosition(siblings, text);
    auto node = std::make_unique<TTreeNode>(view_, parent);
    TTreeNode* raw = node.get();
    raw->SetText(text);
    raw->SetData(data);
    // The same position goes to the vector and to the Qt parent, so both lists keep one order. raw
    // stays valid because moving the pointer transfers ownership, not the node.
    siblings.insert(siblings.begin() + position, std::move(node));
    QTreeWidgetItem* container = parent != nullptr ? parent->item_ : WidgetOf(view_)->invisibleRootItem();
    container->insertChild(position, raw->item_);
    return raw;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const std::string& text) {
    return Insert(sibling != nullptr ? sibling->Parent() : nullptr, text, 0);
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const std::string& text, intptr_t data) {
    return Insert(sibling != nullptr ? sibling->Parent() : nullptr, text, data);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const std::string& text) { return Insert(parent, text, 0); }

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const std::string& text, intptr_t data) {
    return Insert(parent, text, data);
}

// The node must be alive, as its parent is read to find the owning list; null is ignored.
void TTreeNodes::Delete(TTreeNode* node) {
    if (node == nullptr) return;
    auto& siblings = SiblingsOf(node->Parent());
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& n) { return n.get() == node; });
    if (it == siblings.end()) return;
    std::unique_ptr<TTreeNode> going = std::move(*it);
    siblings.erase(it);
    // Qt would move the selection to a neighbour; the tree reports it gone instead.
    bool wasUpdating = view_->updating_;
    // NodeGoing sets selectionLost_ if the branch held the selection. The earlier flag value is
    // restored afterwards, so a deletion made during another update, such as the view's
    // destruction, raises no OnChange.
    view_->updating_ = true;
    going.reset();
    if (view_->selectionLost_) WidgetOf(view_)->setCurrentItem(nullptr);
    view_->updating_ = wasUpdating;
    if (view_->selectionLost_ && !wasUpdating) {
        // Cleared before the handler runs, so that a deletion made inside it starts with a clean
        // flag.
        view_->selectionLost_ = false;
        if (view_->OnChange) detail::Guarded([&] { view_->OnChange(view_, nullptr); });
    }
    view_->selectionLost_ = false;
}

// Goes through Delete so that a lost selection is reported. Roots that a handler adds meanwhile
// are removed as well.
void TTreeNodes::Clear() {
    while (!roots_.empty()) Delete(roots_.back().get());
}

int TTreeNodes::Count() const {
    int count = 0;
    std::function<void(const std::vector<std::unique_ptr<TTreeNode>>&)> walk = [&](const auto& nodes) {
        for (const auto& n : nodes) {
            ++count;
            walk(n->children_);
        }
    };
    walk(roots_);
    return count;
}

// Counts a parent before its children. With roots A and C and B under A, index 1 is B and 2 is C;
// an index past the end gives null.
TTreeNode* TTreeNodes::Item(int absoluteIndex) const {
    if (absoluteIndex < 0) return nullptr;
    int index = 0;
    TTreeNode* found = nullptr;
    std::function<void(const std::vector<std::unique_ptr<TTreeNode>>&)> walk = [&](const auto& nodes) {
        for (const auto& n : nodes) {
            // Ends the loops of the outer levels once a deeper call has found the node.
            if (found != nullptr) return;
            if (index++ == absoluteIndex) {
                found = n.get();
                return;
            }
            walk(n->children_);
        }
    };
    walk(roots_);
    return found;
}

// ---- TTreeView -------------------------------------------------------------------------

TTreeView::TTreeView(TComponent* owner) : TWinControl(owner, detail::NewWidget<QTreeWidget>()) {
    QTreeWidget* tree = WidgetOf(this);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
    // Qt item views receive mouse events on their viewport rather than on the outer widget.
    WatchInner(tree->viewport());
    QObject::connect(tree, &QTreeWidget::currentItemChanged, SignalContext(),
                     [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
                         if (!updating_) SelectionChanged(NodeOf(current));
                     });
}

// The nodes are destroyed while the view is whole: their destructors still use the Qt tree and
// selection fields that are declared after items_ and would end before it.
TTreeView::~TTreeView() {
    updating_ = true;
    OnChange = nullptr;
    items_.Clear();
}

void TTreeView::NodeGoing(TTreeNode* node) {
    if (selected_ != node) return;
    selected_ = nullptr;
    selectionLost_ = true;
}

void TTreeView::SelectionChanged(TTreeNode* node) {
    TTreeNode* previous = selected_;
    // Set before the icons are refreshed, because RefreshIcon asks the view which node is
    // selected. The handler runs last and sees the finished state.
    selected_ = node;
    if (previous != nullptr) previous->RefreshIcon();
    if (node != nullptr) node->RefreshIcon();
    if (OnChange) detail::Guarded([&] { OnChange(this, node); });
}

void TTreeView::SetSelected(TTreeNode* node) {
    // Qt's signal is silenced and the change compared here instead, so OnChange fires once for a
    // new node and not at all for the one already selected.
    updating_ = true;
    WidgetOf(this)->setCurrentItem(node != nullptr ? node->QtItem() : nullptr);
    updating_ = false;
    if (node != selected_) SelectionChanged(node);
}

void TTreeView::SetImages(TImageList* images) {
    images_ = images;
    for (int i = 0; i < items_.Count(); ++i) items_.Item(i)->RefreshIcon();
}

// Switching away from a text order leaves the nodes as they stand.
void TTreeView::SetSortType(TSortType sortType) {
    sortType_ = sortType;
    if (SortsByText()) AlphaSort();
}

void TTreeView::SetRowSelect(bool rowSelect) {
    rowSelect_ = rowSelect;
    WidgetOf(this)->setAllColumnsShowFocus(rowSelect);
}

void TTreeView::FullExpand() {
    for (int i = 0; i < items_.Count(); ++i) items_.Item(i)->item_->setExpanded(true);
}

void TTreeView::FullCollapse() {
    for (int i = 0; i < items_.Count(); ++i) items_.Item(i)->item_->setExpanded(false);
}

void TTreeView::AlphaSort() {
    std::function<void(std::vector<std::unique_ptr<TTreeNode>>&, QTreeWidgetItem*)> sort =
        [&](std::vector<std::unique_ptr<TTreeNode>>& nodes, QTreeWidgetItem* container) {
            std::stable_sort(nodes.begin(), nodes.end(),
                             [](const auto& a, const auto& b) { return CompareNodeText(a->Text(), b->Text()) < 0; });
            // takeChild detaches items without deleting them, so the nodes' pointers stay valid;
            // they are then added back in vector order. Qt may move its current item meanwhile,
            // which must not count as a selection change.
            updating_ = true;
            while (container->childCount() > 0) container->takeChild(0);
            for (auto& n : nodes) container->addChild(n->item_);
            updating_ = false;
            for (auto& n : nodes) sort(n->children_, n->item_);
        };
    sort(items_.roots_, WidgetOf(this)->invisibleRootItem());
    // Puts Qt's current item back on the node that stayed selected, without raising OnChange.
    if (selected_ != nullptr) {
        updating_ = true;
        WidgetOf(this)->setCurrentItem(selected_->QtItem());
        updating_ = false;
    }
}

}  // namespace ui
