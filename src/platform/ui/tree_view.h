// Tree views: nodes with text, data, images and levels. With SortType stText (or stBoth)
// nodes are inserted among their siblings in text order (case-insensitive; a new node goes
// after equal ones).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/sort_type.h"

class QTreeWidgetItem;

namespace ui {

class TImageList;
class TTreeView;

class TTreeNode {
public:
    TTreeNode(TTreeView* view, TTreeNode* parent);
    ~TTreeNode();
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    intptr_t Data() const { return data_; }
    void SetData(intptr_t data) { data_ = data; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int index);
    int StateIndex() const { return stateIndex_; }
    void SetStateIndex(int index) { stateIndex_ = index; }

    // 0 for a root node.
    int Level() const;
    TTreeNode* Parent() const { return parent_; }
    int Count() const { return static_cast<int>(children_.size()); }
    TTreeNode* Item(int index) const;
    // Position among its siblings.
    int Index() const;
    // Position in the whole tree, counted in display order from the first root node.
    int AbsoluteIndex() const;
    bool HasChildren() const { return !children_.empty(); }
    bool Expanded() const;
    void Expand(bool recurse);
    void Collapse(bool recurse);
    bool Selected() const;
    TTreeView* TreeView() const { return view_; }

    // The layer's own.
    QTreeWidgetItem* QtItem() const { return item_; }

private:
    friend class TTreeNodes;
    friend class TTreeView;
    void RefreshIcon();

    TTreeView* view_;
    TTreeNode* parent_;
    std::string text_;
    intptr_t data_ = 0;
    int imageIndex_ = -1;
    int selectedIndex_ = -1;
    int stateIndex_ = -1;
    std::vector<std::unique_ptr<TTreeNode>> children_;
    QTreeWidgetItem* item_ = nullptr;
};

class TTreeNodes {
public:
    explicit TTreeNodes(TTreeView* view) : view_(view) {}
    ~TTreeNodes();

    // A new last sibling of the node (a root node when it is null).
    TTreeNode* Add(TTreeNode* sibling, const std::string& text);
    TTreeNode* AddObject(TTreeNode* sibling, const std::string& text, intptr_t data);
    // A new last child of the node (a root node when it is null).
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text);
    TTreeNode* AddChildObject(TTreeNode* parent, const std::string& text, intptr_t data);
    void Delete(TTreeNode* node);
    void Clear();

    // Every node, in display order.
    int Count() const;
    TTreeNode* Item(int absoluteIndex) const;
    TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_.front().get(); }

private:
    friend class TTreeNode;
    friend class TTreeView;
    std::vector<std::unique_ptr<TTreeNode>>& SiblingsOf(TTreeNode* parent);
    // Where a node with this text goes among the siblings.
    int InsertPosition(const std::vector<std::unique_ptr<TTreeNode>>& siblings, const std::string& text) const;
    TTreeNode* Insert(TTreeNode* parent, const std::string& text, intptr_t data);

    TTreeView* view_;
    std::vector<std::unique_ptr<TTreeNode>> roots_;
};

using TTVChangedEvent = std::function<void(TObject* sender, TTreeNode* node)>;

class TTreeView : public TWinControl {
public:
    explicit TTreeView(TComponent* owner);
    ~TTreeView() override;

    TTreeNodes* Items() { return &items_; }
    // Null when nothing is selected.
    TTreeNode* Selected() const { return selected_; }
    void SetSelected(TTreeNode* node);
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    TSortType SortType() const { return sortType_; }
    // Switching to a text order sorts the nodes there are.
    void SetSortType(TSortType sortType);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool rowSelect);
    void FullExpand();
    void FullCollapse();
    void AlphaSort();

    // OnChange receives the newly selected node, null when the selection went away.
    TTVChangedEvent OnChange;

    // The layer's own.
    bool SortsByText() const { return sortType_ == stText || sortType_ == stBoth; }
    void NodeGoing(TTreeNode* node);

private:
    friend class TTreeNodes;
    void SelectionChanged(TTreeNode* node);

    TTreeNodes items_{this};
    TTreeNode* selected_ = nullptr;
    TImageList* images_ = nullptr;
    TSortType sortType_ = stNone;
    bool readOnly_ = false;
    bool rowSelect_ = false;
    bool updating_ = false;
    bool selectionLost_ = false;
};

// Compares like the system's text order: ignoring case, lower case first on a tie.
int CompareNodeText(const std::string& a, const std::string& b);

}  // namespace ui
