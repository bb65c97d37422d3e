// List views, tree views and track bars.
#include <gtest/gtest.h>
#include <strings.h>

#include <QHeaderView>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "platform/ui/form.h"
#include "platform/ui/list_view.h"
#include "platform/ui/track_bar.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/ui_test_support.h"

namespace ui {
namespace {

using ViewsTest = test::FormTest;

// Checks that list views, tree views and track bars keep their order, selection and limits, in
// places against the Qt items below them. The fixture builds a report list whose OnCompare sorts
// by the first subitem without regard to case, in a direction the test picks through sortState.
// Order returns the captions from top to bottom and also checks that each item has the same index
// in the Qt widget. The compare handler captures the fixture's address, so the fixture must stay
// in place while the list can sort. The form owns the controls and frees them.
struct UserListFixture {
    TListView* list;
    int sortState = 0;
    explicit UserListFixture(TForm* form) : list(new TListView(form)) {
        list->SetParent(form);
        list->SetViewStyle(vsReport);
        for (int i = 0; i < 2; ++i) list->Columns()->Add();
        list->OnCompare = [this](TObject*, TListItem* a, TListItem* b, int, int& compare) {
            // At 0 the handler leaves compare as it was passed in, and the list then keeps its
            // order.
            if (sortState == 0) return;
            const std::string& x = a->SubItems()->Strings(0);
            const std::string& y = b->SubItems()->Strings(0);
            // A positive state swaps the arguments, which sorts descending. For "smith" against
            // "adams" it compares "adams" with "smith", gets a negative result and puts "smith"
            // first.
            compare = sortState > 0 ? strcasecmp(y.c_str(), x.c_str()) : strcasecmp(x.c_str(), y.c_str());
        };
    }
    void Add(const std::string& caption, const std::string& key) {
        TListItem* item = list->Items()->Add();
        item->SetCaption(caption);
        item->SubItems()->Add(key);
    }
    std::vector<std::string> Order() const {
        std::vector<std::string> order;
        auto* widget = static_cast<QTreeWidget*>(list->Widget());
        for (int i = 0; i < list->Items()->Count(); ++i) {
            order.push_back(list->Items()->Item(i)->Caption());
            // EXPECT_EQ records a mismatch without returning, so the whole order is still
            // collected and given to the caller.
            EXPECT_EQ(widget->indexOfTopLevelItem(list->Items()->Item(i)->QtItem()), i);
        }
        return order;
    }
};

TEST_F(ViewsTest, ListViewSortsThroughOnCompareKeepingEqualItemsInOrder) {
    UserListFixture f(form);
    f.Add("1", "smith");
    f.Add("2", "Brown");
    f.Add("3", "SMITH");
    f.Add("4", "adams");
    f.Add("5", "brown");

    f.sortState = 0;
    f.list->AlphaSort();
    EXPECT_EQ(f.Order(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));

    f.sortState = -1;
    f.list->AlphaSort();
    // Ascending gives adams, then the two browns, then the two smiths. Items 2 and 5 differ only
    // in case, so they count as equal and keep their order, as do 1 and 3.
    EXPECT_EQ(f.Order(), (std::vector<std::string>{"4", "2", "5", "1", "3"}));

    f.sortState = 1;
    f.list->AlphaSort();
    // This is not the previous list reversed, which would be 3, 1, 5, 2, 4: equal items stay in
    // their earlier order in this direction too.
    EXPECT_EQ(f.Order(), (std::vector<std::string>{"1", "3", "2", "5", "4"}));
}

TEST_F(ViewsTest, ListViewSortsAgainWhenDataOrCaptionsChangeAsItsSortTypeSays) {
    UserListFixture f(form);
    f.sortState = -1;
    f.list->SetSortType(stData);
    f.Add("1", "b");
    f.Add("2", "a");
    // Adding items and filling in their captions and keys does not sort under stData, so "b" still
    // stands before "a".
    EXPECT_EQ(f.Order(), (std::vector<std::string>{"1", "2"}));
    f.list->Items()->Item(0)->SetData(7);
    // SetData triggers the sort, and item 2 with key "a" moves to the front.
    EXPECT_EQ(f.Order(), (std::vector<std::string>{"2", "1"}));

    f.list->SetSortType(stNone);
    f.sortState = 1;
    f.list->Items()->Item(0)->SetData(8);
    // Descending order would bring item 1 back to the front, so the unchanged order shows that
    // stNone stops SetData from sorting.
    EXPECT_EQ(f.Order(), (std::vector<std::string>{"2", "1"}));
}

TEST_F(ViewsTest, ListViewReportsColumnClicksAndTheSelectedItem) {
    UserListFixture f(form);
    f.Add("1", "x");
    f.Add("2", "y");
    int clicked = -1;
    f.list->OnColumnClick = [&](TObject*, TListColumn* column) { clicked = column->Index(); };
    // Emits the header's signal directly, in place of a mouse click on the second column.
    static_cast<QTreeWidget*>(f.list->Widget())->header()->sectionClicked(1);
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(f.list->Selected(), nullptr);
    f.list->Items()->Item(1)->SetSelected(true);
    EXPECT_EQ(f.list->Selected(), f.list->Items()->Item(1));
    // A subitem that was given no image reports -1.
    EXPECT_EQ(f.list->Items()->Item(1)->SubItemImages(0), -1);
}

TEST_F(ViewsTest, TreeViewSortedByTextInsertsNodesInOrder) {
    auto* tree = new TTreeView(form);
    tree->SetParent(form);
    // The sort type is set before any node exists, so each insertion has to find its own place.
    tree->SetSortType(stText);
    TTreeNode* root = tree->Items()->Add(nullptr, "Product");
    for (const char* name : {"beta", "Alpha", "gamma", "alpha", "Beta"}) tree->Items()->AddChildObject(root, name, 1);
    std::vector<std::string> order;
    for (int i = 0; i < tree->Items()->Count(); ++i) order.push_back(tree->Items()->Item(i)->Text());
    // Names that differ only in case put the lower-case one first, whatever the insertion order:
    // "alpha" was added after "Alpha" but precedes it. The root is item 0 and its children follow.
    EXPECT_EQ(order, (std::vector<std::string>{"Product", "alpha", "Alpha", "beta", "Beta", "gamma"}));
    EXPECT_EQ(tree->Items()->Item(1)->Level(), 1);
    EXPECT_EQ(tree->Items()->Item(1)->Parent(), root);
    // Child 3 is "Beta"; the node and its Qt item must agree on the position after the sorted
    // insertions.
    EXPECT_EQ(root->Item(3)->QtItem(), root->QtItem()->child(3));
    tree->FullExpand();
    EXPECT_TRUE(root->Expanded());
}

TEST_F(ViewsTest, TreeViewWithoutSortKeepsInsertionOrder) {
    auto* tree = new TTreeView(form);
    TTreeNode* root = tree->Items()->Add(nullptr, "Product");
    tree->Items()->AddChild(root, "b");
    tree->Items()->AddChild(root, "a");
    EXPECT_EQ(root->Item(0)->Text(), "b");
    EXPECT_EQ(root->Item(1)->Index(), 1);
}

TEST_F(ViewsTest, TreeViewReportsSelectionChangesAndLostSelectionAsNull) {
    auto* tree = new TTreeView(form);
    tree->SetParent(form);
    TTreeNode* root = tree->Items()->Add(nullptr, "Product");
    TTreeNode* group = tree->Items()->AddChildObject(root, "Group", 5);
    std::vector<TTreeNode*> changes;
    tree->OnChange = [&](TObject*, TTreeNode* node) { changes.push_back(node); };
    tree->SetSelected(group);
    EXPECT_EQ(tree->Selected(), group);
    EXPECT_EQ(group->Data(), 5);
    tree->Items()->Clear();
    EXPECT_EQ(tree->Selected(), nullptr);
    // Clear reports the lost selection once, as null. The group pointer is only compared here, not
    // followed, since its node was removed.
    EXPECT_EQ(changes, (std::vector<TTreeNode*>{group, nullptr}));
    EXPECT_EQ(tree->Items()->Count(), 0);
}

TEST_F(ViewsTest, TrackBarIgnoresMinAboveMaxAndMaxBelowMinAndKeepsPositionInside) {
    struct Step {
        int min, max, position;
        int expectMin, expectMax, expectPosition;
    };
    // Each step sets Min, Max, then Position, as the gauge command does.
    const Step steps[] = {
        {20, 100, 50, 0, 100, 50},      // Min 20 above the old Max 10 is ignored
        {20, 100, 50, 20, 100, 50},     // now it fits
        {200, 150, 300, 20, 150, 150},  // Min 200 above Max 100 ignored; position cut to Max
        {-5, -10, -50, -5, 150, -5},    // Max -10 below Min -5 ignored; position cut to Min
    };
    auto* bar = new TTrackBar(form);
    // All steps use the same bar, so each starts from the limits the one before left. Min is set
    // before Max, which is why the first step's Min of 20 is refused and takes effect only when
    // the same values are set again.
    for (const Step& s : steps) {
        bar->SetMin(s.min);
        bar->SetMax(s.max);
        bar->SetPosition(s.position);
        EXPECT_EQ(bar->Min(), s.expectMin);
        EXPECT_EQ(bar->Max(), s.expectMax);
        EXPECT_EQ(bar->Position(), s.expectPosition);
    }
}

}  // namespace
}  // namespace ui
