// The user options dialog: the trainee of the current run picks his language, gas, unit
// system and symbol set; OK stores them in AppConfig and in his INI file.
#pragma once

#include <string>

#include "platform/ui/bevel.h"
#include "platform/ui/bit_btn.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/form.h"
#include "platform/ui/label.h"
#include "platform/ui/strings.h"

class TUserOption : public ui::TForm {
public:
    explicit TUserOption(ui::TComponent* owner);

    // Languages and unit systems are listed once, here.
    void FormCreate(ui::TObject* sender);
    // Captions, the gas list, the configuration of the run and the preselection.
    void FormShow(ui::TObject* sender);
    void BitBtn1Click(ui::TObject* sender);

    // "Name (CODE)": the text between the first '(' and the first ')', at most 20 characters;
    // empty when either is missing or they come in the wrong order.
    static std::string CodeInParentheses(const std::string& text);
    // "Name (CODE)": the text before the first " (", empty when there is none.
    static std::string NameBeforeParentheses(const std::string& text);

    // The user INI "<data folder>\INI<user>.<group>" and the group INI "<data folder>\INI.<group>".
    std::string UserIniPath() const;
    std::string GroupIniPath() const;

    // Set by the main window before each showing.
    int GroupNo = 0;
    int UserNo = 0;

    // Index for index with ComboBox1, ComboBox3 and ComboBox4.
    ui::TStrings LangCodes;
    ui::TStrings UnitCodes;
    // Nothing fills it: the symbol list stays empty.
    ui::TStrings SymbolCodes;

    ui::TBevel* Bevel1;
    ui::TLabel* Label1;
    ui::TLabel* Label2;
    ui::TLabel* Label3;
    ui::TLabel* Label4;
    ui::TComboBox* ComboBox1;  // languages
    ui::TComboBox* ComboBox2;  // gases
    ui::TComboBox* ComboBox3;  // unit systems
    ui::TComboBox* ComboBox4;  // symbols
    ui::TBitBtn* BitBtn1;      // OK
    ui::TBitBtn* BitBtn2;      // Cancel

private:
    void ListLanguages();
    void AddDisplayText(const std::string& text, ui::TComboBox& box, ui::TStrings& codes);
    void ReadGasList();
    void ReloadConfiguration();
    void Preselect();
    void WriteUserIni();
};

// The options dialog, created once by the program entry.
extern TUserOption* UserOption;
