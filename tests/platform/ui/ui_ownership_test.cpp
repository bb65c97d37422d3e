// Ownership and parenthood: whatever is freed first, nothing is freed twice (run under
// AddressSanitizer to see it).
#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/form.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/menus.h"
#include "platform/ui/panel.h"
#include "platform/ui/timer.h"
#include "platform/ui/ui_test_support.h"

namespace ui {
namespace {

using OwnershipTest = test::ApplicationTest;

// Builds small trees of forms, controls, menus and timers, frees them in different orders, and
// checks what the survivors still report. The struct makes the form the owner of a panel, a button
// and a label, but makes the panel the parent of the other two, so owner and parent differ. Each
// object has to leave the lists of whoever survives it, or the form freed at the end would free it
// again.
struct FormWithPanel {
    TForm* form = new TForm(nullptr);
    TPanel* panel = new TPanel(form);
    TButton* button = new TButton(form);
    TLabel* label = new TLabel(form);
    FormWithPanel() {
        panel->SetParent(form);
        button->SetParent(panel);
        label->SetParent(panel);
    }
};

TEST_F(OwnershipTest, AnOwnedControlFreedFirstLeavesItsOwnerAndParent) {
    FormWithPanel f;
    EXPECT_EQ(f.form->ComponentCount(), 3);
    f.button->Free();
    EXPECT_EQ(f.form->ComponentCount(), 2);
    EXPECT_EQ(f.panel->ControlCount(), 1);
    EXPECT_EQ(f.form->FindComponent("x"), nullptr);
    f.form->Free();
}

TEST_F(OwnershipTest, AParentFreesItsChildrenWhoLeaveTheirOwner) {
    FormWithPanel f;
    f.panel->Free();
    // The button and label go as the panel's children, so the owner's count falls from 3 to 0, not
    // to 2.
    EXPECT_EQ(f.form->ComponentCount(), 0);
    EXPECT_EQ(f.form->ControlCount(), 0);
    f.form->Free();
}

TEST_F(OwnershipTest, ControlsOwnedByOneAndParentedInAnotherGoWithWhicheverGoesFirst) {
    auto* owner = new TForm(nullptr);
    auto* host = new TForm(nullptr);
    auto* image = new TImage(owner);
    image->SetParent(host);
    host->Free();
    // The host freed the image as its child. Had the image stayed in the owner's list, freeing the
    // owner would free it twice.
    EXPECT_EQ(owner->ComponentCount(), 0);
    owner->Free();

    auto* owner2 = new TForm(nullptr);
    auto* host2 = new TForm(nullptr);
    auto* image2 = new TImage(owner2);
    image2->SetParent(host2);
    owner2->Free();
    EXPECT_EQ(host2->ControlCount(), 0);
    host2->Free();
}

TEST_F(OwnershipTest, FindComponentIgnoresCase) {
    FormWithPanel f;
    f.button->SetName("BitBtn1");
    EXPECT_EQ(f.form->FindComponent("bitbtn1"), f.button);
    f.form->Free();
}

TEST_F(OwnershipTest, MenuItemsAndMenusInEitherOrder) {
    auto* form = new TForm(nullptr);
    auto* menu = new TPopupMenu(form);
    auto* first = new TMenuItem(form);
    auto* second = new TMenuItem(form);
    menu->Items()->Add(first);
    menu->Items()->Add(second);
    auto* sub = new TMenuItem(form);
    second->Add(sub);
    first->Free();
    EXPECT_EQ(menu->Items()->Count(), 1);
    second->Free();
    EXPECT_EQ(menu->Items()->Count(), 0);
    // The form owned four components: the menu and three items. Only the menu is left, because sub
    // went with second, its parent item.
    EXPECT_EQ(form->ComponentCount(), 1);
    form->Free();
}

TEST_F(OwnershipTest, AFreedPopupMenuIsForgottenByItsControl) {
    auto* form = new TForm(nullptr);
    auto* image = new TImage(form);
    // With no owner, the menu would not go with the form, so the test frees it itself.
    auto* menu = new TPopupMenu(nullptr);
    image->SetPopupMenu(menu);
    EXPECT_EQ(image->PopupMenu(), menu);
    menu->Free();
    EXPECT_EQ(image->PopupMenu(), nullptr);
    form->Free();
}

TEST_F(OwnershipTest, FormDestroyRunsBeforeItsComponentsGo) {
    auto* form = new TForm(nullptr);
    auto* timer = new TTimer(form);
    timer->SetTag(5);
    int tagSeen = 0;
    // The handler reads the timer through a captured pointer, so the timer must still be alive
    // when OnDestroy runs.
    form->OnDestroy = [&](TObject*) { tagSeen = timer->Tag(); };
    form->Free();
    EXPECT_EQ(tagSeen, 5);
}

}  // namespace
}  // namespace ui
