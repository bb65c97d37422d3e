/*
 * Lets the trainee choose language, gas and units, and stores the choice in AppConfig and in his
 * INI file. Languages and unit systems are listed once at creation, each shown name having its
 * code at the same index of a separate list. Every showing reads the gas list again, reloads the
 * stored configuration and then selects the entries that match it. OK copies the selected entries
 * into AppConfig and writes the INI file unless the program runs from a CD-ROM. GroupNo and UserNo
 * must be set before a showing, since they name the INI files.
 */
#include "forms/user_opt.h"

#include <algorithm>

#include "forms/folder_path.h"
#include "foundation/bfile.h"
#include "foundation/common_messages.h"
#include "foundation/config.h"
#include "foundation/file_replace.h"
#include "foundation/ini_file.h"
#include "foundation/logerr.h"
#include "foundation/messages.h"
#include "foundation/name_table.h"
#include "foundation/numeric_key.h"
#include "foundation/options.h"
#include "foundation/product.h"
#include "foundation/system_error_box.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/paths.h"
#include "records/record_files.h"

TUserOption* UserOption = nullptr;

namespace {

constexpr size_t MaxCodeLength = 20;

// A menu caption without its leading accelerator mark.
std::string WithoutFirstCharacter(const std::string& text) { return text.empty() ? text : text.substr(1); }

// The folder of the group file, where the group and user INI files lie.
std::string DataFolder() { return GroupFile != nullptr ? GroupFile->Dir : std::string(); }

// The program's own drive root is a CD-ROM drive: nothing of the run is written.
bool RunningFromCdRom() {
    // The first two characters of the program path are the drive, as in "D:", and the drive type
    // is asked for the root "D:\", which needs its closing backslash.
    const std::string root = rt::ProgramPath().substr(0, 2) + "\\";
    return rt::GetDriveTypeA(root.c_str()) == rt::DRIVE_CDROM;
}

void SelectIfFound(ui::TComboBox& box, const ui::TStrings& list, const char* value) {
    // The index found in the list is used for the box, so both must run in step. A value that is
    // not found leaves the selection as it was.
    const int index = list.IndexOf(value);
    if (index >= 0) box.SetItemIndex(index);
}

}  // namespace

TUserOption::TUserOption(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("UserOption");
    SetBorderStyle(ui::bsDialog);
    SetBorderIcons(ui::biSystemMenu);
    SetPosition(ui::poScreenCenter);
    Font().Name = "MS Sans Serif";
    Font().Height = -11;
    SetClientWidth(322);
    SetClientHeight(190);

    Bevel1 = new ui::TBevel(this);
    Bevel1->SetName("Bevel1");
    Bevel1->SetShape(ui::bsFrame);
    Bevel1->SetBounds(8, 8, 306, 137);
    Bevel1->SetParent(this);

    // The label and box pointers come in by reference, so each call sets the form's own members.
    // The label sits 4 pixels below the top of its box to bring the two texts level.
    auto makeRow = [this](const char* labelName, const char* boxName, int top, ui::TLabel*& label,
                          ui::TComboBox*& box) {
        label = new ui::TLabel(this);
        label->SetName(labelName);
        label->SetBounds(20, top + 4, 110, 13);
        label->SetParent(this);
        box = new ui::TComboBox(this);
        box->SetName(boxName);
        // A drop-down list takes no typed text, so a selection is an entry of the list and its
        // index can be used for the codes.
        box->SetStyle(ui::csDropDownList);
        box->SetBounds(140, top, 162, 21);
        box->SetParent(this);
    };
    makeRow("Label1", "ComboBox1", 20, Label1, ComboBox1);
    makeRow("Label2", "ComboBox2", 50, Label2, ComboBox2);
    makeRow("Label3", "ComboBox3", 80, Label3, ComboBox3);
    makeRow("Label4", "ComboBox4", 110, Label4, ComboBox4);

    BitBtn1 = new ui::TBitBtn(this);
    BitBtn1->SetName("BitBtn1");
    BitBtn1->SetKind(ui::bkOK);
    BitBtn1->SetBounds(72, 155, 80, 25);
    BitBtn1->SetParent(this);
    BitBtn1->OnClick = [this](ui::TObject* sender) { BitBtn1Click(sender); };

    BitBtn2 = new ui::TBitBtn(this);
    BitBtn2->SetName("BitBtn2");
    BitBtn2->SetKind(ui::bkCancel);
    BitBtn2->SetBounds(170, 155, 80, 25);
    BitBtn2->SetParent(this);

    OnCreate = [this](ui::TObject* sender) { FormCreate(sender); };
    OnShow = [this](ui::TObject* sender) { FormShow(sender); };
}

std::string TUserOption::CodeInParentheses(const std::string& text) {
    const size_t open = text.find('(');
    const size_t close = text.find(')');
    // In "English (ENG)" the parentheses are at 8 and 12, so 12 - 8 - 1 = 3 characters are taken,
    // "ENG". A text like ")(" gives nothing.
    if (open == std::string::npos || close == std::string::npos || close < open) return "";
    return text.substr(open + 1, std::min(close - open - 1, MaxCodeLength));
}

std::string TUserOption::NameBeforeParentheses(const std::string& text) {
    // "English (ENG)" gives "English". The blank is part of the search, so "English(ENG)" has a
    // code but gives an empty name.
    const size_t end = text.find(" (");
    return end == std::string::npos ? std::string() : text.substr(0, end);
}

std::string TUserOption::UserIniPath() const {
    // The user number goes before the group number, the same order in which the login builds this
    // path.
    return FormatFolderPath(NameTable[NtUserIni], DataFolder(), UserNo, GroupNo);
}

std::string TUserOption::GroupIniPath() const { return FormatFolderPath(NameTable[NtGroupIni], DataFolder(), GroupNo); }

void TUserOption::FormCreate(ui::TObject*) {
    LangCodes.Clear();
    UnitCodes.Clear();
    SymbolCodes.Clear();
    ListLanguages();
    AddDisplayText(CommonText(CmMetricUnits), *ComboBox3, UnitCodes);
    AddDisplayText(CommonText(CmImperialUnits), *ComboBox3, UnitCodes);
    // The symbol list has no entries, so its row is shown but cannot be used.
    Label4->SetEnabled(false);
    ComboBox4->SetEnabled(false);
}

void TUserOption::AddDisplayText(const std::string& text, ui::TComboBox& box, ui::TStrings& codes) {
    // Both lists get an entry even when the code or the name is empty; leaving one out would shift
    // every later index.
    codes.Add(CodeInParentheses(text));
    box.Items()->Add(NameBeforeParentheses(text));
}

// Every folder of MSG that holds a catalogue named like the loaded COMMON one is a language;
// its message 0 is "Name (CODE)". Outside debug runs only the current language is offered.
void TUserOption::ListLanguages() {
    if (CommonMessages == nullptr) return;
    const rt::PathParts common = rt::SplitPath(CommonMessages->Path);
    const std::string fileName = common.name + common.ext;
    if (fileName.empty()) return;
    // The parentheses belong to the search text: "(EN)" is not found in "English (ENG)", while a
    // bare "EN" could match a longer code.
    const std::string current = std::string("(") + AppConfig.Get(CfgLanguage) + ")";
    for (const rt::FoundFile& entry : rt::FindFiles("MSG\\*.*")) {
        // The pattern finds plain files as well, and only a folder can be a language.
        if (!entry.isFolder) continue;
        const std::string path = "MSG\\" + entry.name + "\\" + fileName;
        if (!rt::IsRegularFile(path)) continue;
        TMessages catalogue(path, NumericKey);
        const std::string display = catalogue.Get(CmLanguageName);
        if ((OptionFlags & OPT_DEBUG) == 0 && display.find(current) == std::string::npos) continue;
        AddDisplayText(display, *ComboBox1, LangCodes);
    }
}

void TUserOption::FormShow(ui::TObject*) {
    SetCaption(WithoutFirstCharacter(CommonText(CmSettingsMenu)));
    Label1->SetCaption(WithoutFirstCharacter(CommonText(CmLanguageMenu)));
    Label2->SetCaption(CommonText(CmGasLabel));
    Label3->SetCaption(CommonText(CmUnitsLabel));
    Label4->SetCaption(CommonText(CmSymbolsLabel));
    // The order matters: Preselect looks the gas up in the list read here and takes all its values
    // from the configuration reloaded next.
    ReadGasList();
    ReloadConfiguration();
    Preselect();
    BitBtn1->SetCaption(CommonText(CmOkButton));
    BitBtn2->SetCaption(CommonText(CmCancelButton));
    // Cancel has the focus at first, so pressing Enter straight away stores nothing.
    SetActiveControl(BitBtn2);
}

void TUserOption::ReadGasList() {
    const std::string folder = AppProduct != nullptr ? AppProduct->DirectoryText() : "";
    const std::string path = FormatFolderPath(NameTable[NtGasList], folder, 0);
    TLogerr reader(path, IOF_KEEP, '\n');
    // Both early returns come before the list is cleared, so a gas list from an earlier showing
    // stays when the file cannot be read.
    if (!reader.IsOpen) {
        SystemErrorBox(path.c_str(), -1);
        return;
    }
    if (reader.Utf16) {
        Utf16FileBox(path);
        return;
    }
    ui::TStrings& items = *ComboBox2->Items();
    items.Clear();
    std::string line;
    while (reader.ReadLine(line, 0)) {
        // Lines are split at '\n', so a '\r' before it would become part of the gas name and the
        // match with CfgGaz would fail. Empty lines and lines starting with ';' are left out.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        items.Add(line);
    }
}

// The user's INI file, else his group's, else the program's: showing the dialog brings
// AppConfig back to what is stored, also when the dialog is then cancelled.
void TUserOption::ReloadConfiguration() {
    // Just one file is chosen here, unlike the login, which applies the group's and then the
    // user's. Without a data folder it stays the program's own.
    std::string path = ProgramIniPath();
    if (!DataFolder().empty()) {
        if (rt::IsRegularFile(UserIniPath())) {
            path = UserIniPath();
        } else if (rt::IsRegularFile(GroupIniPath())) {
            path = GroupIniPath();
        }
    }
    IniFileErrorBox(ApplyIniFile(AppConfig, path.c_str()), path, -1);
}

void TUserOption::Preselect() {
    SelectIfFound(*ComboBox1, LangCodes, AppConfig.Get(CfgLanguage));
    // The gas box has no code list: the shown line is itself the value kept in CfgGaz.
    SelectIfFound(*ComboBox2, *ComboBox2->Items(), AppConfig.Get(CfgGaz));
    SelectIfFound(*ComboBox3, UnitCodes, AppConfig.Get(CfgUnit));
    SelectIfFound(*ComboBox4, SymbolCodes, AppConfig.Get(CfgSymbol));
}

void TUserOption::BitBtn1Click(ui::TObject*) {
    // Index -1 means nothing is selected, and the setting then keeps its value. The same test
    // guards the other three boxes.
    if (ComboBox1->ItemIndex() != -1) AppConfig.Set(CfgLanguage, LangCodes[ComboBox1->ItemIndex()].c_str());
    if (ComboBox2->ItemIndex() != -1)
        AppConfig.Set(CfgGaz, ComboBox2->Items()->Strings(ComboBox2->ItemIndex()).c_str());
    if (ComboBox3->ItemIndex() != -1) AppConfig.Set(CfgUnit, UnitCodes[ComboBox3->ItemIndex()].c_str());
    if (ComboBox4->ItemIndex() != -1) AppConfig.Set(CfgSymbol, SymbolCodes[ComboBox4->ItemIndex()].c_str());
    // On a CD-ROM the choice still holds in AppConfig, but no file is written.
    if (!RunningFromCdRom()) WriteUserIni();
}

void TUserOption::WriteUserIni() {
    const std::string path = UserIniPath();
    // Without a group file there is no data folder: the name would land in the drive's root.
    // A data folder that leads outside is refused as reading refuses it.
    if (DataFolder().empty() || !rt::IsConfined(path)) {
        SystemErrorBox(path.c_str(), static_cast<int>(rt::ERROR_PATH_NOT_FOUND));
        return;
    }
    // The text is made from AppConfig as a whole, not just from the choices of this dialog. Once
    // the file exists, ReloadConfiguration prefers it to the group's.
    if (!ReplaceFileWith(path, IniFileText(AppConfig))) SystemErrorBox(path.c_str(), -1);
}
