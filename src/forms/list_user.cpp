/*
 * Shows a product's groups in a tree and the users of the chosen group in a sortable list.
 * FormShow sets the texts and goes through ShowHeader to FillGroups, which rebuilds the tree from
 * the group file and hands the first group to FillUsers; picking another group calls FillUsers
 * again. FillUsers scans the user file and passes records to AddUserItem, whose status text may
 * depend on the user's score file. The controls carry the shared state: a tree node's data holds
 * the group number, a list item's data the user number, and the list's Tag the sort state.
 */
#include "forms/list_user.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <string_view>

#include "forms/folder_path.h"
#include "foundation/common_messages.h"
#include "foundation/config.h"
#include "foundation/messages.h"
#include "foundation/name_table.h"
#include "foundation/options.h"
#include "foundation/product.h"
#include "records/record_files.h"
#include "records/record_paths.h"
#include "records/user_log.h"

TUsrList* UsrList = nullptr;

namespace {

// Takes the getter as a member pointer, so the check for a missing product sits in one place;
// without a product the text is empty.
std::string ProductText(const char* (Product::*field)()) { return AppProduct != nullptr ? (AppProduct->*field)() : ""; }

// Sort state magnitudes up to this one leave the list unsorted.
constexpr int UnsortedLimit = 2;

// Case-insensitive over ASCII letters, as the system's text comparison of the list.
int CompareText(std::string_view a, std::string_view b) {
    // The first differing character decides. When one text is the beginning of the other, the
    // shorter sorts first: "Ann" against "ANNA" agrees on three letters and gives 3 - 4 = -1.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::toupper(static_cast<unsigned char>(a[i]));
        const int cb = std::toupper(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca - cb;
    }
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

// With the debug option on, "ANNA" in group 3 with number 12 is shown as "ANNA (grp:3 - id:12)".
// The list sorts on this longer text too, since it is what the subitem holds.
std::string DisplayName(const UserRecord& user) {
    std::string name(user.NameText());
    if ((OptionFlags & OPT_DEBUG) == 0) return name;
    return name + " (grp:" + std::to_string(user.GroupId) + " - id:" + std::to_string(user.UserId) + ")";
}

// The step the user has reached: his current one, or the next once his current question has
// reached the step's question count in his score file. Nothing when that file cannot be read.
std::optional<int> ReachedStep(const std::string& dataFolder, const UserRecord& user) {
    const auto log = std::make_unique<UserLog>();
    if (!log->ReadScore(ScoreFilePath(dataFolder, user.UserId, user.GroupId), user.QuestionTotal)) {
        return std::nullopt;
    }
    // The score file counts the questions of the first steps only; any other step is shown
    // as the record holds it.
    if (user.Step < 1 || user.Step > UserLogSteps) return user.Step;
    // If step 2 has 10 questions, a user at question 10 is shown at step 3 and one at question 9
    // still at step 2. The range check above keeps StepQuestionCount to steps 1 through
    // UserLogSteps.
    return user.Question >= log->StepQuestionCount(user.Step) ? user.Step + 1 : user.Step;
}

}  // namespace

TUsrList::TUsrList(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("UsrList");
    SetTag(NoRunTag);
    SetBorderIcons(0);
    SetFormStyle(ui::fsStayOnTop);
    SetPosition(ui::poMainFormCenter);
    SetConstraints({500, 300, 600, 400});
    SetClientWidth(560);
    SetClientHeight(360);
    BuildLayout();
    OnShow = [this](ui::TObject* sender) { FormShow(sender); };
    OnCloseQuery = [this](ui::TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
}

void TUsrList::BuildLayout() {
    ImageList = new ui::TImageList(this);
    ImageList->SetName("ImageList");
    AddListIcons(*ImageList);

    DCOutHeader = new ui::THeaderBar(this);
    DCOutHeader->SetName("DCOutHeader");
    DCOutHeader->SetImages(ImageList);
    DCOutHeader->SetHeight(32);
    DCOutHeader->SetAlign(ui::alTop);
    DCOutHeader->SetParent(this);

    StatusBar = new ui::TStatusBar(this);
    StatusBar->SetName("StatusBar");
    StatusBar->SetSimplePanel(true);
    StatusBar->SetHeight(19);
    StatusBar->SetAlign(ui::alBottom);
    StatusBar->SetParent(this);

    hpFolderList = new ui::THeaderPanel(this);
    hpFolderList->SetName("hpFolderList");
    hpFolderList->SetWidth(170);
    hpFolderList->SetAlign(ui::alLeft);
    hpFolderList->SetParent(this);

    TreeView = new ui::TTreeView(this);
    TreeView->SetName("TreeView");
    TreeView->SetReadOnly(true);
    TreeView->SetRowSelect(true);
    TreeView->SetSortType(ui::stText);
    TreeView->SetImages(ImageList);
    TreeView->SetAlign(ui::alClient);
    TreeView->SetParent(hpFolderList);
    TreeView->OnClick = [this](ui::TObject* sender) { TreeViewClick(sender); };
    TreeView->OnChange = [this](ui::TObject* sender, ui::TTreeNode* node) { TreeViewChange(sender, node); };

    Splitter = new ui::TSplitter(this);
    Splitter->SetName("Splitter");
    Splitter->SetWidth(4);
    Splitter->SetAlign(ui::alLeft);
    Splitter->SetParent(this);

    pnlUsers = new ui::TPanel(this);
    pnlUsers->SetName("pnlUsers");
    pnlUsers->SetBevelOuter(ui::bvNone);
    pnlUsers->SetAlign(ui::alClient);
    pnlUsers->SetParent(this);

    pnlGroupInfo = new ui::TPanel(this);
    pnlGroupInfo->SetName("pnlGroupInfo");
    pnlGroupInfo->SetBevelOuter(ui::bvNone);
    pnlGroupInfo->SetHeight(44);
    pnlGroupInfo->SetAlign(ui::alTop);
    pnlGroupInfo->SetParent(pnlUsers);

    auto makeLabel = [this](const char* name, int left, int top, bool bold) {
        auto* label = new ui::TLabel(this);
        label->SetName(name);
        label->SetBounds(left, top, 120, 13);
        if (bold) label->Font().Style = ui::TFontStyles{ui::fsBold};
        label->SetParent(pnlGroupInfo);
        return label;
    };
    Label1 = makeLabel("Label1", 8, 8, false);
    lblGroup = makeLabel("lblGroup", 90, 8, true);
    Label2 = makeLabel("Label2", 8, 26, false);
    lblUsers = makeLabel("lblUsers", 90, 26, true);

    ListView = new ui::TListView(this);
    ListView->SetName("ListView");
    ListView->SetViewStyle(ui::vsReport);
    ListView->SetRowSelect(true);
    ListView->SetReadOnly(true);
    ListView->SetSmallImages(ImageList);
    // The first column shows the item's caption, so column n shows subitem n - 1: two narrow
    // columns for the options and password pictures, then the name and the status. AddUserItem has
    // to add its subitems in this same order.
    for (int width : {20, 20, 20, 200, 100}) ListView->Columns()->Add()->SetWidth(width);
    ListView->SetAlign(ui::alClient);
    ListView->SetParent(pnlUsers);
    ListView->SetSortType(ui::stBoth);
    ListView->OnClick = [this](ui::TObject* sender) { ListViewClick(sender); };
    ListView->OnColumnClick = [this](ui::TObject* sender, ui::TListColumn* column) {
        ListViewColumnClick(sender, column);
    };
    ListView->OnCompare = [this](ui::TObject* sender, ui::TListItem* item1, ui::TListItem* item2, int data,
                                 int& compare) { ListViewCompare(sender, item1, item2, data, compare); };
}

// The product code is cut with CodeToLastDot here but with CodeToFirstDot in UserFilePath, so
// neither path can be derived from the other by changing the pattern alone.
std::string TUsrList::GroupFilePath() {
    const std::string code = AppProduct != nullptr ? AppProduct->CodeToLastDot() : "";
    return FormatFolderPath3(NameTable[NtGroupFile], ProductText(&Product::DirectoryText), code,
                             AppConfig.Get(CfgLanguage));
}

std::string TUsrList::UserFilePath() {
    const std::string code = AppProduct != nullptr ? AppProduct->CodeToFirstDot() : "";
    return FormatFolderPath3(NameTable[NtUserFile], ProductText(&Product::DirectoryText), code,
                             AppConfig.Get(CfgLanguage));
}

void TUsrList::FormShow(ui::TObject*) {
    SetCaption(CommonText(CmUserListCaption));
    hpFolderList->SetCaption(CommonText(CmGroupsCaption));
    Label1->SetCaption(CommonText(CmGroupLabel) + " :");
    Label2->SetCaption(CommonText(CmNameLabel) + " :");
    ListView->Columns()->Items(NameColumn)->SetCaption(CommonText(CmNameLabel));
    ListView->Columns()->Items(StatusColumn)->SetCaption(CommonText(CmStatusColumn));
    StatusBar->SetSimpleText(CommonText(CmUserListHint));
    ShowHeader();
}

void TUsrList::ShowHeader() {
    const std::string title = CommonText(CmHeaderLines);
    // Only the first line of the text is used. Without a line break find returns npos, and substr
    // then takes the whole text.
    DCOutHeader->SetCaption(title.substr(0, title.find('\n')) + " - " + ProductText(&Product::NameText));
    DCOutHeader->SetImageIndex(LiProduct);
    DCOutHeader->SetGradientStart(ui::clBlue);
    FillGroups();
}

void TUsrList::FillGroups() {
    ui::TTreeNodes* nodes = TreeView->Items();
    nodes->Clear();
    // The product is the root at level 0 and the groups are its children at level 1; the tree
    // handlers tell them apart by that level. The root stays even when the group file cannot be
    // opened.
    ui::TTreeNode* root = nodes->Add(nullptr, ProductText(&Product::NameText));
    root->SetImageIndex(LiProduct);
    root->SetSelectedIndex(LiProduct);
    root->SetStateIndex(-1);
    if (GroupFile == nullptr) return;

    GroupFile->SetKey(SK_ID);
    // The record length is checked so that a read never runs past the record buffer.
    if (GroupFile->Open(GroupFilePath(), ISM_INOUT, static_cast<int>(GroupRecordSize)) < 0) return;
    std::array<uint8_t, GroupRecordSize> bytes{};
    EncodeGroupRecord(BlankGroupRecord(), bytes);
    bool added = false;
    // The scan starts at the blank record's key and takes the first record at or after it, then
    // follows the key order until a read returns a negative value.
    GroupFile->Start(0, bytes.data(), ISR_GTEQ);
    for (int read = GroupFile->Read(bytes.data(), ISR_GTEQ); read >= 0;
         read = GroupFile->Read(bytes.data(), ISR_NEXT)) {
        const GroupRecord group = DecodeGroupRecord(bytes);
        // Only numbers the tag can carry are offered.
        if (!IsListedNumber(group.GroupId)) continue;
        // The group number goes into the node's data, where FillUsers reads it back to find the
        // group's users.
        ui::TTreeNode* node = nodes->AddChildObject(root, std::string(group.NameText()), group.GroupId);
        node->SetImageIndex(LiGroup);
        node->SetSelectedIndex(LiGroup);
        node->SetStateIndex(-1);
        added = true;
    }
    TreeView->FullExpand();
    // Item 0 is the root, so item 1 is the first group as the tree orders them, not necessarily
    // the first one read. Without an added group there is no item 1 to ask for.
    if (added) FillUsers(nodes->Item(1));
}

void TUsrList::FillUsers(ui::TTreeNode* node) {
    if (node == nullptr) return;
    ListView->Items()->Clear();
    const auto groupId = static_cast<int32_t>(node->Data());
    std::string groupText = node->Text();
    if ((OptionFlags & OPT_DEBUG) != 0) groupText += " (ID: " + std::to_string(groupId) + ")";
    lblGroup->SetCaption(groupText);
    lblGroup->SetTag(groupId);
    if (UserFile == nullptr) return;

    UserFile->SetKey(SK_GROUP_ID);
    if (UserFile->Open(UserFilePath(), ISM_INOUT, static_cast<int>(UserRecordSize)) < 0) return;
    // The blank record names user 1: the lookup starts at the group's first user.
    UserRecord first = BlankUserRecord();
    // The group number is put into the key before encoding, because Start and Read see only the
    // encoded bytes.
    first.GroupId = groupId;
    std::array<uint8_t, UserRecordSize> bytes{};
    EncodeUserRecord(first, bytes);
    UserFile->Start(0, bytes.data(), ISR_GTEQ);
    if (UserFile->Read(bytes.data(), ISR_GTEQ) < 0) return;
    int count = 0;
    // Relies on the key keeping a group's users together, and ends at the first record of another
    // group. For group 3 with users 1 and 4, followed by a user of group 4, it adds two rows and
    // stops. A failed read breaks out before the buffer is decoded again.
    for (UserRecord user = DecodeUserRecord(bytes); user.GroupId == groupId; user = DecodeUserRecord(bytes)) {
        // A user whose number cannot be listed is neither shown nor counted, but the scan goes on
        // past him.
        if (IsListedNumber(user.UserId)) {
            AddUserItem(user);
            ++count;
        }
        if (UserFile->Read(bytes.data(), ISR_NEXT) < 0) break;
    }
    lblUsers->SetCaption(std::to_string(count));
}

void TUsrList::AddUserItem(const UserRecord& user) {
    const std::string status = StatusText(user);
    ui::TListItem* item = ListView->Items()->Add();
    item->SetCaption("");
    ui::TStrings* sub = item->SubItems();
    sub->Add("");
    sub->Add("");
    sub->Add(DisplayName(user));
    sub->Add(status);
    // The picture is chosen by comparing the status with the catalogue's text for a new user, so
    // StatusText must return that text unchanged. An image index of -1 below leaves the cell
    // without a picture.
    item->SetImageIndex(status == CommonText(CmStatusNew) ? LiNewUser : LiUser);
    item->SetSubItemImages(0, user.OptionsAllowed != 0 ? LiOptions : -1);
    item->SetSubItemImages(1, user.PasswordText().empty() ? -1 : LiPassword);
    // Set last: with the list's sort type, new data puts the item in the chosen order.
    item->SetData(user.UserId);
}

std::string TUsrList::StatusText(const UserRecord& user) const {
    // Only a user past the set-up state has his score file read. An empty status therefore means
    // either that he is just set up or that his step could not be determined.
    if (user.RunState == RunNone) return CommonText(CmStatusNew);
    if (user.RunState == RunSetUp || UserFile == nullptr) return "";
    const std::optional<int> step = ReachedStep(UserFile->Dir, user);
    if (!step) return "";
    return CommonText(CmStatusStep, {*step});
}

void TUsrList::TreeViewClick(ui::TObject* sender) {
    ui::TTreeNode* node = TreeView->Selected();
    // Clicking the node that is already selected changes no selection, so the click itself refills
    // the list. A refill after OnChange has done the same adds no duplicates, because FillUsers
    // clears the list first.
    if (node != nullptr && node->Level() == 1) TreeViewChange(sender, node);
}

void TUsrList::TreeViewChange(ui::TObject*, ui::TTreeNode* node) {
    // The root has no users of its own and is passed over. Changes while the tree is not showing
    // are ignored too; FillGroups calls FillUsers directly and does not depend on this event.
    if (node != nullptr && TreeView->Showing() && node->Level() == 1) FillUsers(node);
}

void TUsrList::ListViewColumnClick(ui::TObject*, ui::TListColumn* column) {
    if (column == nullptr) return;
    const int index = column->Index();
    if (index != NameColumn && index != StatusColumn) return;
    // The sign holds the direction and the magnitude the column. Clicking column 3 repeatedly
    // gives 3, -3, 3, and clicking column 4 after that gives 4. The new Tag moves no rows until
    // AlphaSort runs the comparison.
    ListView->SetTag(ListView->Tag() == index ? -index : index);
    ListView->AlphaSort();
}

void TUsrList::ListViewCompare(ui::TObject*, ui::TListItem* item1, ui::TListItem* item2, int, int& compare) {
    const int state = ListView->Tag();
    compare = 0;
    // Besides leaving the picture columns unsorted, this keeps a state of 0 from reaching the next
    // line, where it would give subitem -1.
    if (state >= -UnsortedLimit && state <= UnsortedLimit) return;
    const int sub = (state > 0 ? state : -state) - 1;
    const std::string& text1 = item1->SubItems()->Strings(sub);
    const std::string& text2 = item2->SubItems()->Strings(sub);
    // State 3 compares subitem 2, the name, with the operands swapped, so the order is descending;
    // state -3 compares the same subitem in ascending order.
    compare = state > 0 ? CompareText(text2, text1) : CompareText(text1, text2);
}

// A Tag of 0 on the form refuses every attempt to close it; any other value lets it close.
void TUsrList::FormCloseQuery(ui::TObject*, bool& canClose) { canClose = Tag() != 0; }
