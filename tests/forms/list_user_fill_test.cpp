/*
 * Checks what the user list form shows once it has read the group, user and score files: the tree
 * of groups, the rows with their status and icons, the sort order, the file paths, and when the
 * form may close. A test writes its files first and then calls Show, because the form reads them
 * while it is being shown; a later FormShow reads them again. Results are read back from the
 * controls. Nodes and rows carry the group and user numbers in their Data, and a chosen pair
 * becomes the form's tag as group * 256 + user.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "login_fixture.h"
#include "platform/ui/test_seams.h"
#include "platform/ui/ui_test_support.h"
#include "records/record_paths.h"

namespace {

using Strings = std::vector<std::string>;

// Adds to LoginTest a way to plant group records and to read the tree. A failed ASSERT in
// AddRawGroup leaves only that helper, so the calling test runs on after it.
class ListUserFill : public LoginTest {
protected:
    // Adds a record the builder refuses to make, straight into the file.
    void AddRawGroup(int32_t id, const std::string& name) {
        // The file is opened, not built, so BuildFiles must have made it before this is called.
        ioIsam file;
        file.SetKey(SK_ID);
        ASSERT_GE(file.Open(temp.Win(GroupFolder() + "/GROUP"), ISM_INOUT, GroupRecordLength), 0);
        users::GroupBytes bytes = users::MakeGroupRecord(id, name);
        ASSERT_EQ(iswrite(file.Handle, bytes.data()), 0);
    }

    // Node order with the root included, so an expected list starts with "Trainer" even when no
    // group could be read.
    Strings TreeTexts() const {
        Strings texts;
        for (int i = 0; i < UsrList->TreeView->Items()->Count(); ++i)
            texts.push_back(UsrList->TreeView->Items()->Item(i)->Text());
        return texts;
    }

    // Raises the event directly, without a mouse position over the header; the argument is an
    // index into Columns.
    void ClickColumn(int column) {
        UsrList->ListView->OnColumnClick(UsrList->ListView, UsrList->ListView->Columns()->Items(column));
    }
};

TEST_F(ListUserFill, CaptionsAndHeaderComeFromTheCommonCatalogue) {
    BuildFiles("G 1 Alpha\n");
    Show();
    EXPECT_EQ(UsrList->Caption(), "Choose yourself");
    EXPECT_EQ(UsrList->hpFolderList->Caption(), "Groups");
    EXPECT_EQ(UsrList->Label1->Caption(), "Group :");
    EXPECT_EQ(UsrList->Label2->Caption(), "Users :");
    EXPECT_EQ(UsrList->ListView->Columns()->Items(NameColumn)->Caption(), "Users");
    EXPECT_EQ(UsrList->ListView->Columns()->Items(StatusColumn)->Caption(), "Status");
    EXPECT_EQ(UsrList->StatusBar->SimpleText(), "Click your name");
    EXPECT_EQ(UsrList->DCOutHeader->Caption(), "Training - Trainer");
    EXPECT_EQ(UsrList->DCOutHeader->ImageIndex(), LiProduct);
    EXPECT_EQ(UsrList->Tag(), NoRunTag);
}

// Text order puts Bravo (2) and Mike (5) before Zulu (1), where number order would start with
// Zulu. Groups 0 and 300 go in through AddRawGroup because the builder refuses them.
TEST_F(ListUserFill, TreeListsGroupsInTextOrderAndNeverGroupZeroOrBeyondTheTag) {
    BuildFiles("G 1 Zulu\nG 2 Bravo\nG 5 Mike\nU 1 1 ZED\nU 2 1 BOB\nU 2 3 ANN\n");
    AddRawGroup(0, "Nought");
    AddRawGroup(300, "Large");
    Show();
    EXPECT_EQ(TreeTexts(), (Strings{"Trainer", "Bravo", "Mike", "Zulu"}));
    ui::TTreeNode* root = UsrList->TreeView->Items()->Item(0);
    EXPECT_EQ(root->ImageIndex(), LiProduct);
    EXPECT_EQ(root->SelectedIndex(), LiProduct);
    ui::TTreeNode* first = UsrList->TreeView->Items()->Item(1);
    EXPECT_EQ(first->Data(), 2);
    EXPECT_EQ(first->ImageIndex(), LiGroup);
    EXPECT_EQ(first->Level(), 1);
    EXPECT_TRUE(root->Expanded());
    // The first group node in the tree's order is listed, not the lowest number.
    EXPECT_EQ(UsrList->lblGroup->Caption(), "Bravo");
    EXPECT_EQ(UsrList->lblGroup->Tag(), 2);
    // Users keep the order of their numbers, BOB (1) before ANN (3), unlike the groups, which are
    // sorted by text.
    EXPECT_EQ(Names(), (Strings{"BOB", "ANN"}));
    EXPECT_EQ(UsrList->lblUsers->Caption(), "2");
    // ANN stands in the second row but is user 3: Data holds the number from the record, not the
    // row's position.
    EXPECT_EQ(UsrList->ListView->Items()->Item(1)->Data(), 3);
}

// Names written in UTF-8 reach the list in the program's own characters, so they show as
// written (the grab is there to look at), not as their UTF-8 bytes ("Ã‰QUIPE").
TEST_F(ListUserFill, AccentedNamesOfTheListShowAsWritten) {
    // A hex escape swallows any hex digits that follow it, so a changed name must not put A to F
    // or a digit straight after one. Q, L and N end the escapes here.
    BuildFiles("G 1 \"\xC3\x89QUIPE\"\nU 1 1 \"H\xC3\x89L\xC3\x88NE\"\n");
    Show();
    EXPECT_EQ(TreeTexts(), (Strings{"Trainer", "\xC9QUIPE"}));
    EXPECT_EQ(Names(), Strings{"H\xC9L\xC8NE"});
    const std::filesystem::path folder = ORV_ARTIFACT_DIR;
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(ui::GrabToPng(UsrList, (folder / "user-list-accented-names.png").string()));
}

TEST_F(ListUserFill, MissingFilesLeaveTheTreeOrTheListEmpty) {
    Show();
    EXPECT_EQ(TreeTexts(), (Strings{"Trainer"}));
    EXPECT_TRUE(Names().empty());

    // Now the group file exists but the user file does not: the users are built under "elsewhere",
    // where the form does not look.
    temp.MakeDirs(GroupFolder());
    temp.MakeDirs(UserFolder());
    ASSERT_TRUE(
        users::BuildUserFiles("G 1 Alpha\n", temp.Win(GroupFolder() + "/GROUP"), temp.Win("elsewhere/USERS")).ok);
    // A marker text: it survives the refill only if the count is left alone when there is no user
    // file to read. A group that is merely empty shows "0" instead.
    UsrList->lblUsers->SetCaption("before");
    UsrList->FormShow(UsrList);
    EXPECT_EQ(TreeTexts(), (Strings{"Trainer", "Alpha"}));
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(UsrList->lblUsers->Caption(), "before");
}

TEST_F(ListUserFill, FilesWithLongerRecordsAreNotRead) {
    // Records longer than the stored layout would run past the record buffer.
    temp.MakeDirs(GroupFolder());
    ioIsam file;
    file.SetKey(SK_ID);
    ASSERT_GE(file.Build(temp.Win(GroupFolder() + "/GROUP"), GroupRecordLength + 40, ISM_INOUT), 0);
    std::vector<uint8_t> record(GroupRecordLength + 40, 'x');
    // Bytes 4 to 7 together read as a little-endian 1; the rest of the record stays filled with
    // 'x'.
    record[4] = 1;
    record[5] = record[6] = record[7] = 0;
    ASSERT_EQ(iswrite(file.Handle, record.data()), 0);
    // Closed before Show, so that the form does not meet a file still open here.
    ASSERT_EQ(file.Close(), 0);
    Show();
    EXPECT_EQ(TreeTexts(), (Strings{"Trainer"}));
}

// The only user belongs to group 2, so a read for group 1 that did not compare the group would
// list BOB under Alpha.
TEST_F(ListUserFill, AGroupWithoutUsersShowsZeroAndNotTheNextGroupsUsers) {
    BuildFiles("G 1 Alpha\nG 2 Bravo\nU 2 1 BOB\n");
    Show();
    EXPECT_EQ(UsrList->lblGroup->Caption(), "Alpha");
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(UsrList->lblUsers->Caption(), "0");

    // Choosing the other group in the tree lists its users.
    UsrList->TreeView->SetSelected(UsrList->TreeView->Items()->Item(2));
    // The test selects first and clicks second, because the click acts on the node selected at
    // that moment.
    UsrList->TreeView->Click();
    EXPECT_EQ(UsrList->lblGroup->Caption(), "Bravo");
    EXPECT_EQ(Names(), (Strings{"BOB"}));
    // The root node lists nothing.
    UsrList->TreeView->SetSelected(UsrList->TreeView->Items()->Item(0));
    UsrList->TreeView->Click();
    // The label still names the group listed before, so a click on the root leaves the earlier
    // listing in place.
    EXPECT_EQ(UsrList->lblGroup->Caption(), "Bravo");
}

// User 256 of group 1 would give the tag 1 * 256 + 256 = 512, the same as user 0 of group 2. The
// count covers listed users only, so it is 1 and not 2.
TEST_F(ListUserFill, UsersBeyondTheTagAreNotListed) {
    BuildFiles("G 1 Alpha\nU 1 4 ANN\n");
    AddRawUser(1, 256, "FAR");
    AddRawUser(2, 1, "OTHER");
    Show();
    EXPECT_EQ(Names(), (Strings{"ANN"}));
    EXPECT_EQ(UsrList->lblUsers->Caption(), "1");
}

TEST_F(ListUserFill, StatusAndIconsFollowTheRecordAndTheScoreFile) {
    BuildFiles("G 1 Alpha\nU 1 1 NEWBIE\nU 1 2 \"READY\" secret\nU 1 3 MIDWAY\nU 1 4 DONE\nU 1 5 NOSCORE\n"
               "U 1 6 TOOMANY\nU 1 7 SHORT\nU 1 8 LATER\n");
    PatchUser(1, 1, [](UserRecord& r) { r.RunState = RunNone; });
    PatchUser(1, 2, [](UserRecord& r) { r.OptionsAllowed = 1; });
    // Returns a patch for PatchUser. The numbers are captured by value, since the patch outlives
    // this call's parameters.
    auto inRun = [](int32_t step, int32_t question, int32_t total) {
        return [=](UserRecord& r) {
            r.RunState = RunInProgress;
            r.Step = step;
            r.Question = question;
            r.QuestionTotal = total;
        };
    };
    // Question 2 is below the 4 questions of step 1, so the status stays at "Step 1"; DONE, at
    // question 4, has reached them and shows "Step 2".
    PatchUser(1, 3, inRun(1, 2, 5));
    WriteScore(1, 3, 5, 4, 1);
    PatchUser(1, 4, inRun(1, 4, 5));  // question count of step 1 reached: the next step
    WriteScore(1, 4, 5, 4, 1);
    PatchUser(1, 5, inRun(1, 1, 5));  // no score file
    // With a total of 1024 questions the status stays blank, although a score file exists.
    PatchUser(1, 6, inRun(1, 1, 1024));
    WriteScore(1, 6, 2, 4, 1);
    PatchUser(1, 7, inRun(2, 0, 5));
    WriteScore(1, 7, 4, 4, 1);        // shorter than five questions need
    PatchUser(1, 8, inRun(3, 9, 5));  // a step the score file keeps no count for
    WriteScore(1, 8, 5, 4, 1);
    Show();

    // A missing, short or unusable score file costs a user only the status text, never the row.
    EXPECT_EQ(Names(), (Strings{"NEWBIE", "READY", "MIDWAY", "DONE", "NOSCORE", "TOOMANY", "SHORT", "LATER"}));
    EXPECT_EQ(Statuses(), (Strings{"New", "", "Step 1", "Step 2", "", "", "", "Step 3"}));
    ui::TListItem* newbie = ItemNamed("NEWBIE");
    ui::TListItem* ready = ItemNamed("READY");
    EXPECT_EQ(newbie->ImageIndex(), LiNewUser);
    EXPECT_EQ(ready->ImageIndex(), LiUser);
    // An image index of -1 means the cell has no picture: NEWBIE has neither options nor a
    // password.
    EXPECT_EQ(newbie->SubItemImages(0), -1);
    EXPECT_EQ(ready->SubItemImages(0), LiOptions);
    EXPECT_EQ(newbie->SubItemImages(1), -1);
    EXPECT_EQ(ready->SubItemImages(1), LiPassword);
    // The row's caption and its first sub-item carry pictures only, so their texts stay empty.
    EXPECT_EQ(ready->Caption(), "");
    EXPECT_EQ(ready->SubItems()->Strings(0), "");
}

// The picture at an index of the list's image list, pixel by pixel; empty when there is none.
std::vector<ui::TColor> PicturePixels(const ui::TImageList& images, int index) {
    // Pixels are gathered row by row, so two results are equal only if the pictures match in every
    // place. A missing picture gives an empty vector, which the caller's size check catches.
    ui::TBitmap bitmap;
    std::vector<ui::TColor> pixels;
    if (!images.GetBitmap(index, &bitmap)) return pixels;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) pixels.push_back(bitmap.Canvas()->GetPixel(x, y));
    return pixels;
}

TEST_F(ListUserFill, TreeListAndHeaderShowPicturesOfTheirOwnImageList) {
    BuildFiles("G 1 Alpha\nU 1 1 \"ANN\" secret\nU 1 2 BOB\n");
    PatchUser(1, 1, [](UserRecord& r) {
        r.RunState = RunNone;
        r.OptionsAllowed = 1;
    });
    Show();
    ui::TImageList* images = UsrList->ImageList;
    ASSERT_NE(images, nullptr);
    // Tree, list and header must share this one object, because the Li indexes are positions in
    // it.
    EXPECT_EQ(UsrList->TreeView->Images(), images);
    EXPECT_EQ(UsrList->ListView->SmallImages(), images);
    EXPECT_EQ(UsrList->DCOutHeader->Images(), images);

    const ui::TTreeNodes* nodes = UsrList->TreeView->Items();
    ASSERT_EQ(nodes->Count(), 2);
    EXPECT_EQ(nodes->Item(0)->ImageIndex(), LiProduct);
    EXPECT_EQ(nodes->Item(1)->ImageIndex(), LiGroup);
    EXPECT_EQ(nodes->Item(1)->SelectedIndex(), LiGroup);
    ui::TListItem* ann = ItemNamed("ANN");
    ui::TListItem* bob = ItemNamed("BOB");
    ASSERT_NE(ann, nullptr);
    ASSERT_NE(bob, nullptr);
    // The order is the row's own picture, then those of sub-items 0 and 1.
    EXPECT_EQ((std::vector<int>{ann->ImageIndex(), ann->SubItemImages(0), ann->SubItemImages(1)}),
              (std::vector<int>{LiNewUser, LiOptions, LiPassword}));
    EXPECT_EQ((std::vector<int>{bob->ImageIndex(), bob->SubItemImages(0), bob->SubItemImages(1)}),
              (std::vector<int>{LiUser, -1, -1}));

    // Every index in use holds a 16-pixel picture of its own, unlike the filler of unused ones.
    const std::vector<ui::TColor> filler = PicturePixels(*images, 0);
    // Index 0 serves as the sample of an unused place, 16 * 16 = 256 pixels.
    ASSERT_EQ(filler.size(), 16u * 16u);
    std::vector<std::vector<ui::TColor>> pictures;
    for (int index : {LiProduct, LiGroup, LiUser, LiNewUser, LiPassword, LiOptions}) {
        SCOPED_TRACE(index);
        std::vector<ui::TColor> picture = PicturePixels(*images, index);
        ASSERT_EQ(picture.size(), filler.size());
        EXPECT_NE(picture, filler);
        // Compared with all pictures before it, so the six indexes give 15 pairs and no two may
        // look alike.
        for (const std::vector<ui::TColor>& other : pictures) EXPECT_NE(picture, other);
        pictures.push_back(std::move(picture));
    }
    // The options picture is the last, so a picture added after it changes this count.
    EXPECT_EQ(images->Count(), LiOptions + 1);
}

TEST_F(ListUserFill, DebugOptionShowsTheNumbers) {
    // Set before Show, because the numbers are put into the texts when the list is filled.
    OptionFlags = OPT_DEBUG;
    BuildFiles("G 2 Bravo\nU 2 7 Smith\n");
    Show();
    EXPECT_EQ(Names(), (Strings{"Smith (grp:2 - id:7)"}));
    EXPECT_EQ(UsrList->lblGroup->Caption(), "Bravo (ID: 2)");
}

// The list's Tag remembers the sort: 0 for file order, the column's number for descending, its
// negative for ascending. Names compare without regard to case: "bob" falls between "ANN" and
// "Carl", while a comparison by bytes would put it after "DAN".
TEST_F(ListUserFill, ColumnClicksSortDescendingThenAscendingAndSurviveARefill) {
    BuildFiles("G 1 Alpha\nU 1 1 bob\nU 1 2 ANN\nU 1 3 Carl\nU 1 4 DAN\n");
    PatchUser(1, 1, [](UserRecord& r) { r.RunState = RunNone; });
    PatchUser(1, 4, [](UserRecord& r) { r.RunState = RunNone; });
    Show();
    const Strings fileOrder{"bob", "ANN", "Carl", "DAN"};
    EXPECT_EQ(Names(), fileOrder);

    // Column 1 is not sortable, so a click on it changes neither the tag nor the order.
    ClickColumn(1);
    EXPECT_EQ(UsrList->ListView->Tag(), 0);
    EXPECT_EQ(Names(), fileOrder);

    ClickColumn(NameColumn);
    EXPECT_EQ(UsrList->ListView->Tag(), NameColumn);
    EXPECT_EQ(Names(), (Strings{"DAN", "Carl", "bob", "ANN"}));
    ClickColumn(NameColumn);
    EXPECT_EQ(UsrList->ListView->Tag(), -NameColumn);
    EXPECT_EQ(Names(), (Strings{"ANN", "bob", "Carl", "DAN"}));

    // Status: equal texts keep their order.
    ClickColumn(StatusColumn);
    EXPECT_EQ(Statuses(), (Strings{"New", "New", "", ""}));
    ClickColumn(StatusColumn);
    EXPECT_EQ(Statuses(), (Strings{"", "", "New", "New"}));
    ClickColumn(StatusColumn);
    EXPECT_EQ(UsrList->ListView->Tag(), StatusColumn);
    EXPECT_EQ(Statuses(), (Strings{"New", "New", "", ""}));

    // Coming from another column, the first click sorts descending again. FormShow then reads the
    // file anew, and the rows must come out sorted rather than in file order.
    ClickColumn(NameColumn);
    UsrList->FormShow(UsrList);
    EXPECT_EQ(Names(), (Strings{"DAN", "Carl", "bob", "ANN"}));
}

TEST_F(ListUserFill, FilePathsCutTheProductCodeDifferently) {
    // The group path keeps "ABC.X" and the user path only "ABC", so the two files lie in different
    // folders.
    EXPECT_EQ(TUsrList::GroupFilePath(), temp.Win("PROD") + "\\ABC.X\\GB\\GROUP");
    EXPECT_EQ(TUsrList::UserFilePath(), temp.Win("PROD") + "\\ABC\\GB\\USERS");
    // Both numbers are padded to three digits, the first in the name and the second in the
    // extension.
    EXPECT_EQ(ScoreFilePath("C:\\DATA", 7, 2), "C:\\DATA\\SCO007.002");

    // A code without '.' cuts to nothing: both files lie in the language folder.
    temp.Write("PRODUCT.DAT", "[Trainer][info][" + temp.Win("PROD") + "][ABC][2100:0200][6][x][GB]\n");
    ASSERT_EQ(AppProduct->Load(), 1);
    // The empty cut leaves two backslashes in a row in the path.
    EXPECT_EQ(TUsrList::GroupFilePath(), temp.Win("PROD") + "\\\\GB\\GROUP");
    EXPECT_EQ(TUsrList::UserFilePath(), temp.Win("PROD") + "\\\\GB\\USERS");
}

TEST_F(ListUserFill, ClosingIsRefusedOnlyWhileTheTagIsZero) {
    for (int tag : {NoRunTag, 0, 519}) {
        UsrList->SetTag(tag);
        // Starts as true, so a false can only come from the handler. The tag 519 is 2 * 256 + 7, a
        // chosen run.
        bool canClose = true;
        UsrList->FormCloseQuery(UsrList, canClose);
        EXPECT_EQ(canClose, tag != 0) << tag;
    }
}

// The list has no border icons: the frame's close button and Alt+F4 leave it to the trainee,
// while the program still closes it through its close query.
TEST_F(ListUserFill, AFrameCloseLeavesTheListShown) {
    Show();
    // With this tag the close query would agree, so it cannot be what keeps the list shown after
    // FrameClose.
    ASSERT_EQ(UsrList->Tag(), NoRunTag);
    ui::test::FrameClose(*UsrList);
    EXPECT_TRUE(UsrList->Visible());
    UsrList->SetTag(0);
    UsrList->Close();
    EXPECT_TRUE(UsrList->Visible()) << "the close query still refuses a tag of 0";
    UsrList->SetTag(NoRunTag);
    UsrList->Close();
    EXPECT_FALSE(UsrList->Visible());
}

}  // namespace
