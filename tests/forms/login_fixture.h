// A product whose GROUP and USERS files lie apart, the catalogues the chooser and its dialogs
// read, the four forms of the login and a stand-in for the main window that counts
// WM_STARTSESSION. Modal forms are answered by a queue of answers.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "forms/confirm.h"
#include "forms/list_user.h"
#include "forms/pass.h"
#include "forms/session_message.h"
#include "foundation/crypt.h"
#include "foundation/msg_box.h"
#include "foundation/options.h"
#include "records/record_access.h"
#include "records/training_records.h"
#include "support/training_product_test.h"
#include "tools/users/users_builder.h"

// Stands for the main window: counts the session starts and notes the list's tag then.
class MainWindowStandIn : public ui::TForm {
public:
    explicit MainWindowStandIn(ui::TComponent* owner) : ui::TForm(owner) {}
    void WndProc(ui::TMessage& message) override {
        if (message.Msg == WM_STARTSESSION) {
            ++starts;
            tagAtStart = UsrList != nullptr ? UsrList->Tag() : 0;
            listVisibleAtStart = UsrList != nullptr && UsrList->Visible();
            return;
        }
        ui::TForm::WndProc(message);
    }
    int starts = 0;
    int tagAtStart = 0;
    bool listVisibleAtStart = true;
};

// What a modal form showed when it opened.
struct SeenForm {
    std::string kind;  // "box", "confirm", "password" or another form's name
    std::string caption;
    std::string text;
    std::vector<int> buttons;  // modal results of the box's visible buttons
};

class LoginTest : public orv_test::TrainingProductTest {
protected:
    // The product: its code has two dots, so the group and user files lie apart.
    static constexpr const char* ProductCode = "ABC.X.1";

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(EnterProgramFolder(ProductCode));
        OptionFlags = 0;
        WriteCommon();
        WriteCatalogue("MSG/GB/PASSWD.MSG", {"Ok", "Cancel", "Password", "Type your password"});
        MakeRecordFiles();

        ui::SetModalHook([this](ui::TForm& form) { Answer(form); });
        WinBox = ui::NewForm<TWinBox>(nullptr);
        EditView = ui::NewForm<TEditView>(nullptr);
        Passwd = ui::NewForm<TPasswd>(nullptr);
        UsrList = ui::NewForm<TUsrList>(nullptr);
        mainWindow = ui::NewForm<MainWindowStandIn>(nullptr);
        UsrList->MainWnd = mainWindow->Handle();
    }

    void TearDown() override {
        ui::SetModalHook(nullptr);
        for (ui::TForm* form : std::initializer_list<ui::TForm*>{UsrList, Passwd, EditView, WinBox, mainWindow})
            form->Free();
        UsrList = nullptr;
        Passwd = nullptr;
        EditView = nullptr;
        WinBox = nullptr;
        LeaveProgramFolder();
    }

    void WriteCommon() {
        std::vector<std::string> texts(202);
        texts[11] = "Training\nsecond line";
        texts[13] = "Choose yourself";
        texts[14] = "Click your name";
        texts[16] = "Group";
        texts[35] = "Ok";
        texts[37] = "Cancel";
        texts[38] = "Groups";
        texts[40] = "Users";
        texts[42] = "Status";
        texts[43] = "New";
        texts[44] = "Step %1";
        texts[45] = "Are you %1?";
        texts[76] = "Settings";
        texts[94] = "Identity";
        texts[95] = "Type your name";
        texts[96] = "Wrong name";
        texts[97] = "That is not your name";
        texts[98] = "Wrong password";
        texts[99] = "That is not your password";
        texts[200] = "%1 works elsewhere";
        texts[201] = "In use";
        LoadCommon(std::move(texts));
    }

    // Host folders of the two files: the group file under ABC.X, the user file under ABC.
    std::string GroupFolder() const { return "PROD/ABC.X/GB"; }
    std::string UserFolder() const { return "PROD/ABC/GB"; }

    // "G id name" and "U group id name [plain password]" lines; passwords are stored scrambled.
    void BuildFiles(const std::string& list) { BuildUsers(list, GroupFolder(), UserFolder()); }

    static std::string Stored(const std::string& plain) { return PrepareScrambled(plain, NumericKey); }

    // Changes one user record in place, as another program would.
    void PatchUser(int group, int user, const std::function<void(UserRecord&)>& change) {
        ioIsam file;
        ASSERT_GE(file.Open(temp.Win(UserFolder() + "/USERS"), ISM_INOUT, UserRecordLength), 0);
        UserRecord record = BlankUserRecord();
        record.GroupId = group;
        record.UserId = user;
        ASSERT_TRUE(ReadUserRecord(file, record));
        change(record);
        ASSERT_TRUE(RewriteUserRecord(file, record));
    }

    // Adds a user the builder refuses to make (numbers beyond 255), straight into the file.
    void AddRawUser(int32_t group, int32_t id, const std::string& name) {
        ioIsam file;
        file.SetKey(SK_GROUP_ID);
        ASSERT_GE(file.Open(temp.Win(UserFolder() + "/USERS"), ISM_INOUT, UserRecordLength), 0);
        users::UserBytes bytes = users::MakeUserRecord(group, id, name, "");
        ASSERT_EQ(iswrite(file.Handle, bytes.data()), 0);
    }

    // A score file of n questions whose step blocks hold the two question counts.
    void WriteScore(int group, int user, int n, int32_t step1Questions, int32_t step2Questions) {
        std::string bytes(16 + 24 * static_cast<size_t>(n), '\0');
        for (int i = 0; i < 4; ++i) {
            bytes[static_cast<size_t>(i)] = static_cast<char>(static_cast<uint32_t>(step1Questions) >> (8 * i));
            bytes[static_cast<size_t>(4 + i)] = static_cast<char>(static_cast<uint32_t>(step2Questions) >> (8 * i));
        }
        char name[32];
        std::snprintf(name, sizeof name, "/SCO%03d.%03d", user, group);
        temp.Write(UserFolder() + name, bytes);
    }

    void Show() { UsrList->Show(); }

    // The rows of the list: display name and status, in the list's order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int i = 0; i < UsrList->ListView->Items()->Count(); ++i)
            names.push_back(UsrList->ListView->Items()->Item(i)->SubItems()->Strings(2));
        return names;
    }
    std::vector<std::string> Statuses() const {
        std::vector<std::string> statuses;
        for (int i = 0; i < UsrList->ListView->Items()->Count(); ++i)
            statuses.push_back(UsrList->ListView->Items()->Item(i)->SubItems()->Strings(3));
        return statuses;
    }
    ui::TListItem* ItemNamed(const std::string& name) const {
        for (int i = 0; i < UsrList->ListView->Items()->Count(); ++i) {
            ui::TListItem* item = UsrList->ListView->Items()->Item(i);
            if (item->SubItems()->Strings(2) == name) return item;
        }
        return nullptr;
    }

    // Selects the user of that display name and clicks the list.
    void ChooseUser(const std::string& name) {
        ui::TListItem* item = ItemNamed(name);
        ASSERT_NE(item, nullptr) << name;
        item->SetSelected(true);
        UsrList->ListView->Click();
    }

    // Answers for the modal forms, in the order they open.
    void Press(int result) {
        answers.push_back([result](ui::TForm& form) { form.SetModalResult(result); });
    }
    void TypeName(const std::string& name) {
        answers.push_back([name](ui::TForm&) {
            EditView->Edit->SetText(name);
            EditView->BitBtn1->Click();
        });
    }
    void TypePassword(const std::string& entry) {
        answers.push_back([entry](ui::TForm&) {
            Passwd->Edit->SetText(entry);
            Passwd->BitBtn1->Click();
        });
    }

    void Answer(ui::TForm& form) {
        SeenForm s;
        s.caption = form.Caption();
        if (auto* box = dynamic_cast<TWinBox*>(&form)) {
            s.kind = "box";
            s.text = box->Label->Caption();
            for (ui::TBitBtn* button : {box->BitBtn2, box->BitBtn1, box->BitBtn3})
                if (button->Visible()) s.buttons.push_back(button->ModalResult());
        } else if (&form == EditView) {
            s.kind = "confirm";
            s.text = EditView->Label->Caption();
        } else if (&form == Passwd) {
            s.kind = "password";
            s.text = Passwd->Label->Caption();
        } else {
            s.kind = form.Name();
        }
        seen.push_back(s);
        if (answers.empty()) return;
        auto answer = std::move(answers.front());
        answers.pop_front();
        answer(form);
    }

    std::vector<std::string> SeenKinds() const {
        std::vector<std::string> kinds;
        for (const SeenForm& s : seen) kinds.push_back(s.kind);
        return kinds;
    }

    MainWindowStandIn* mainWindow = nullptr;
    std::deque<std::function<void(ui::TForm&)>> answers;
    std::vector<SeenForm> seen;
};
