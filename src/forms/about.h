// The about box: the program's title, the product, the build date, the texts of the
// language's ABOUT catalogue, the maker's mail and web links.
#pragma once

#include <memory>
#include <string>

#include "foundation/messages.h"
#include "platform/ui/bevel.h"
#include "platform/ui/bit_btn.h"
#include "platform/ui/button.h"
#include "platform/ui/form.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/panel.h"

class TApropos : public ui::TForm {
public:
    explicit TApropos(ui::TComponent* owner);

    void FormCreate(ui::TObject* sender);
    void FormDestroy(ui::TObject* sender);
    // Reloads the catalogue, so a language switch shows at the next showing.
    void FormShow(ui::TObject* sender);
    void FormClose(ui::TObject* sender, ui::TCloseAction& action);
    // Esc closes the box.
    void FormKeyPress(ui::TObject* sender, char& key);
    // Starts the system-information tool.
    void Button1Click(ui::TObject* sender);
    void Label8Click(ui::TObject* sender);
    void Label10Click(ui::TObject* sender);
    void Label11Click(ui::TObject* sender);
    // Opens the registered mail program on a message to the address; closes the box when
    // the program started.
    void SendMail(const std::string& address);

    // The program of a registered open command: between the first and the last double quote
    // when it begins with one, else the whole command.
    static std::string CommandProgram(const std::string& command);
    // The mail program's argument: the command's last word up to its last '%', then
    // "mailto:<address>?Subject=<title> [<label>]".
    static std::string MailArgument(const std::string& command, const std::string& address, const std::string& title,
                                    const std::string& label);
    // The line of the month names (one per line, January first) that names the month of a
    // build date "Mmm dd yyyy"; empty when the month is unknown or has no line.
    static std::string MonthName(const std::string& buildDate, const std::string& monthNames);

    // The ABOUT catalogue; loaded at each showing.
    std::unique_ptr<TMessages> Msgs;
    // The system-information tool from the registry; empty when none is registered.
    std::string ToolPath;
    // The build's date ("Mmm dd yyyy") and time ("hh:mm:ss"), as the compiler gives them.
    std::string BuildDate = __DATE__;
    std::string BuildTime = __TIME__;

    ui::TPanel* Panel1;
    ui::TPanel* Panel2;
    ui::TLabel* Label1;  // title line, set from the application's title
    ui::TLabel* Label2;  // build date
    ui::TLabel* Label6;
    ui::TImage* Image1;
    ui::TBevel* Bevel1;
    ui::TLabel* Label3;
    ui::TLabel* Label4;
    ui::TLabel* Label7;
    ui::TLabel* Label8;  // mail link
    ui::TLabel* Label9;
    ui::TLabel* Label10;  // web link
    ui::TLabel* Label5;
    ui::TLabel* Label11;  // mail link to the address of ABOUT message 8
    ui::TLabel* Label12;
    ui::TLabel* Label13;   // "?" selects the compact layout
    ui::TButton* Button1;  // system-information tool
    ui::TButton* Button2;
    ui::TBitBtn* BitBtn1;  // OK

private:
    // The program of a registry open command, started on one argument; true when it started.
    bool StartOpener(const std::string& command, const std::string& argument);
    void SetLayout(bool compact);
};

// The about box, created once by the program entry.
extern TApropos* Apropos;
