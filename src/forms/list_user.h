// The user chooser: a tree of the product's groups, the users of the chosen group with
// their status, and the login sequence that admits one of them to a training run.
#pragma once

#include <string>

#include "forms/stored_records.h"
#include "platform/ui/form.h"
#include "platform/ui/header_panels.h"
#include "platform/ui/label.h"
#include "platform/ui/list_view.h"
#include "platform/ui/panel.h"
#include "platform/ui/status_bar.h"
#include "platform/ui/tree_view.h"

namespace ui {
class TImageList;
}

// Pictures of the list's image list.
enum ListIcon : int {
    LI_PRODUCT = 13,
    LI_GROUP = 24,
    LI_USER = 25,
    LI_NEW_USER = 26,
    LI_PASSWORD = 27,
    LI_OPTIONS = 28,
};

// Columns of the user list: three icon columns, then the name and the status.
inline constexpr int NameColumn = 3;
inline constexpr int StatusColumn = 4;

// The Tag while no run is open.
inline constexpr int NoRunTag = -1;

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
    // Not made yet: the platform's image list cannot be included outside the platform layer.
    // The nodes and items carry their picture indices already.
    ui::TImageList* ImageList = nullptr;

    // Receives WM_STARTSESSION after a login.
    ui::HWND MainWnd = nullptr;

private:
    void BuildLayout();
    void AddUserItem(const StoredUser& user);
    std::string StatusText(const StoredUser& user) const;
    // Steps 4 and 5 of the login: the group's and the user's INI files into AppConfig.
    void ApplyUserSettings(int group, int user);
    bool ConfirmIdentity(const StoredUser& user);
    bool CheckPassword(const StoredUser& user);
};

extern TUsrList* UsrList;
