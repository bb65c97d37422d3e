// The user chooser: a tree of the product's groups, the users of the chosen group with
// their status, and the login sequence that admits one of them to a training run.
#pragma once

#include <cstdint>
#include <string>

#include "forms/list_icons.h"
#include "platform/ui/form.h"
#include "platform/ui/header_panels.h"
#include "platform/ui/image_list.h"
#include "platform/ui/label.h"
#include "platform/ui/list_view.h"
#include "platform/ui/panel.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/tree_view.h"
#include "records/training_records.h"

// Columns of the user list: three icon columns, then the name and the status.
inline constexpr int NameColumn = 3;
inline constexpr int StatusColumn = 4;

// The Tag while no run is open.
inline constexpr int NoRunTag = -1;

// Group and user numbers the Tag can carry (8 bits each, 0 never offered).
inline constexpr int32_t FirstListedNumber = 1;
inline constexpr int32_t LastListedNumber = 255;
inline bool IsListedNumber(int32_t number) { return number >= FirstListedNumber && number <= LastListedNumber; }

class TUsrList : public ui::TForm {
public:
    explicit TUsrList(ui::TComponent* owner);

    void FormShow(ui::TObject* sender);
    void ShowHeader();
    void FillGroups();
    void FillUsers(ui::TTreeNode* node);
    void TreeViewClick(ui::TObject* sender);
    void TreeViewChange(ui::TObject* sender, ui::TTreeNode* node);
    void ListViewColumnClick(ui::TObject* sender, ui::TListColumn* column);
    void ListViewCompare(ui::TObject* sender, ui::TListItem* item1, ui::TListItem* item2, int data, int& compare);
    // The login sequence for the first selected user.
    void ListViewClick(ui::TObject* sender);
    void FormCloseQuery(ui::TObject* sender, bool& canClose);

    // "%s\%s\%s\GROUP" and "%s\%s\%s\USERS" for the current product and language.
    static std::string GroupFilePath();
    static std::string UserFilePath();

    ui::THeaderBar* DCOutHeader;
    ui::THeaderPanel* hpFolderList;
    ui::TSplitter* Splitter;
    ui::TPanel* pnlUsers;
    ui::TPanel* pnlGroupInfo;
    ui::TTreeView* TreeView;
    ui::TLabel* Label1;
    ui::TLabel* Label2;
    ui::TLabel* lblGroup;
    ui::TLabel* lblUsers;
    ui::TListView* ListView;
    ui::TStatusBar* StatusBar;
    // Pictures of the tree, the list and the header.
    ui::TImageList* ImageList;

    // Receives WM_STARTSESSION after a login.
    ui::HWND MainWnd = nullptr;

private:
    void BuildLayout();
    void AddUserItem(const UserRecord& user);
    std::string StatusText(const UserRecord& user) const;
    // The group's and the user's INI files into AppConfig.
    void ApplyUserSettings(int group, int user);
    bool ConfirmIdentity(const UserRecord& user);
    bool CheckPassword(const UserRecord& user);
};

extern TUsrList* UsrList;

// Claims the user for this workstation's session. False, after a box that says so, when
// another session holds him.
bool ClaimUserSession(const UserRecord& user);
