/*
 * Builds an information box in code and fills it with texts from the ABOUT catalogue each time it
 * is shown. The constructor creates the controls and connects the handlers, FormCreate makes the
 * empty catalogue and looks for the system information tool, and FormShow loads the texts and
 * picks the layout. Clicks on the links look up the registered program in the registry and start
 * it with one argument; when that works, the box is closed through its OK button. The catalogue
 * lives from FormCreate to FormDestroy, and the handlers that read it test for its absence.
 */
#include "forms/about.h"

#include <array>
#include <cstdio>

#include "forms/form_control.h"
#include "foundation/config.h"
#include "foundation/name_table.h"
#include "foundation/numeric_key.h"
#include "foundation/options.h"
#include "foundation/sound.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/process.h"
#include "platform/ui/application.h"
#include "platform/ui/registry.h"

TApropos* Apropos = nullptr;

namespace {

// The maker's links, as the stored form holds them.
constexpr const char* MakerMailAddress = "info@orvane.example";
constexpr const char* MakerWebAddress = "https://www.orvane.example/";
constexpr const char* MakerSupportName = "Orvane support";

constexpr unsigned CloseSoundEntry = 10;
constexpr unsigned SoundAsync = 1;

// ABOUT catalogue entries.
enum AboutText : unsigned {
    AtBuildYear = 0,
    AtProduct = 2,
    AtDescription = 3,
    AtMailLabel = 4,
    AtWebLabel = 5,
    AtBuildDate = 6,
    AtMaker = 7,
    AtMailAddress = 8,
    AtContactLabel = 9,
    // "?" when there is no second contact line.
    AtContact = 10,
    AtOkButton = 11,
    AtSystemInfoButton = 12,
    AtMailButton = 13,
    // The month names, one a line.
    AtMonths = 14,
};

// Argument formats of the ABOUT catalogue: 0 the build year, 6 the build date and time.
constexpr const char* const AboutFormats[] = {"%d", "", "", "", "", "", "%02d %s %d %s", "", "",
                                              "",   "", "", "", "", "", nullptr};

// The position in this table is also the line number of the month's full name in the AtMonths
// text, so the order must not change.
constexpr std::array<const char*, 12> MonthAbbreviations = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A key that can't be opened gives an empty string, which callers treat the same as a missing
// entry.
std::string ReadRegistryString(ui::HKEY root, const std::string& key, const std::string& name) {
    ui::TRegistry registry;
    registry.RootKey = root;
    if (!registry.OpenKeyReadOnly(key)) return "";
    std::string value = registry.ReadString(name);
    registry.CloseKey();
    return value;
}

// Both fields stay 0 when the text can't be parsed.
struct BuildDay {
    int day = 0;
    int year = 0;
};

BuildDay ParseBuildDay(const std::string& buildDate) {
    char month[4] = {};
    BuildDay parsed;
    // The width 3 leaves room for the terminator in month. A blank in the format skips any run of
    // blanks, so a one-digit day padded with a space is read correctly.
    std::sscanf(buildDate.c_str(), "%3s %d %d", month, &parsed.day, &parsed.year);
    return parsed;
}

std::string CatalogueText(TMessages& catalogue, unsigned n, std::initializer_list<MessageArg> args = {}) {
    return catalogue.Get(n, args);
}

}  // namespace

// The form is passed as owner to each control and frees them with itself, so the member pointers
// must not be deleted separately.
TApropos::TApropos(ui::TComponent* owner) : ui::TForm(owner) {
    SetName("Apropos");
    SetBorderStyle(ui::bsDialog);
    SetBorderIcons(ui::biSystemMenu);
    SetPosition(ui::poScreenCenter);
    // Lets the form see a key before the focused control does; the Esc handling in FormKeyPress
    // depends on it.
    SetKeyPreview(true);
    Font().Name = "MS Sans Serif";
    Font().Height = -11;
    SetWidth(398);
    SetHeight(340);

    // Only gives a label the look of a link; the caller attaches the click handler. FormShow
    // leaves these captions alone, and for Label8 and Label10 the caption is also the address that
    // a click opens.
    auto makeLink = [this](const char* name, ui::TWinControl* parent, int top, const char* caption) {
        ui::TLabel* link = MakeControl<ui::TLabel>(this, name, parent, 104, top, 178, 16);
        link->SetCaption(caption);
        link->Font().Color = ui::clBlue;
        link->Font().Style << ui::fsUnderline;
        link->SetCursor(ui::crHandPoint);
        return link;
    };

    Panel1 = new ui::TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetBevelOuter(ui::bvLowered);
    Panel1->SetBounds(8, 8, 374, 267);
    Panel1->SetParent(this);

    Panel2 = new ui::TPanel(this);
    Panel2->SetName("Panel2");
    Panel2->SetColor(ui::clWhite);
    Panel2->SetBounds(8, 8, 358, 72);
    Panel2->SetParent(Panel1);

    Label1 = MakeControl<ui::TLabel>(this, "Label1", Panel2, 4, 4, 350, 30);
    // Centred across the panel: a label that sized itself would have nothing to centre in.
    Label1->SetAutoSize(false);
    Label1->SetAlignment(ui::taCenter);
    Label1->Font().Color = ui::clRed;
    Label1->Font().Height = -24;
    Label1->Font().Style << ui::fsBold;
    Label2 = MakeControl<ui::TLabel>(this, "Label2", Panel2, 8, 38, 342, 14);
    Label2->Font().Color = ui::clNavy;
    Label2->Font().Style << ui::fsBold;
    Label6 = MakeControl<ui::TLabel>(this, "Label6", Panel2, 8, 54, 342, 14);
    Label6->Font().Color = ui::clNavy;
    Label6->Font().Style << ui::fsBold;

    Image1 = new ui::TImage(this);
    Image1->SetName("Image1");
    Image1->SetStretch(true);
    Image1->SetBounds(8, 86, 89, 81);
    Image1->SetParent(Panel1);

    Bevel1 = new ui::TBevel(this);
    Bevel1->SetName("Bevel1");
    Bevel1->SetShape(ui::bsFrame);
    Bevel1->SetBounds(104, 86, 262, 81);
    Bevel1->SetParent(Panel1);
    Label3 = MakeControl<ui::TLabel>(this, "Label3", Panel1, 112, 92, 246, 14);
    Label3->Font().Style << ui::fsBold;
    Label4 = MakeControl<ui::TLabel>(this, "Label4", Panel1, 112, 110, 246, 52);
    Label4->SetWordWrap(true);

    Label7 = MakeControl<ui::TLabel>(this, "Label7", Panel1, 8, 176, 92, 16);
    Label8 = makeLink("Label8", Panel1, 176, MakerMailAddress);
    Label8->OnClick = [this](ui::TObject* sender) { Label8Click(sender); };
    Label9 = MakeControl<ui::TLabel>(this, "Label9", Panel1, 8, 196, 92, 16);
    Label10 = makeLink("Label10", Panel1, 196, MakerWebAddress);
    Label10->OnClick = [this](ui::TObject* sender) { Label10Click(sender); };
    Label5 = MakeControl<ui::TLabel>(this, "Label5", Panel1, 8, 216, 92, 27);
    // Its height is part of the layout that FormShow chooses.
    Label5->SetAutoSize(false);
    Label5->SetWordWrap(true);
    Label11 = makeLink("Label11", Panel1, 216, MakerSupportName);
    Label11->OnClick = [this](ui::TObject* sender) { Label11Click(sender); };
    Label12 = MakeControl<ui::TLabel>(this, "Label12", Panel1, 8, 245, 92, 16);
    Label13 = MakeControl<ui::TLabel>(this, "Label13", Panel1, 104, 245, 178, 16);

    Button1 = new ui::TButton(this);
    Button1->SetName("Button1");
    Button1->SetBounds(286, 176, 80, 25);
    // Stays hidden until FormCreate has found a path for the tool.
    Button1->SetVisible(false);
    Button1->SetParent(Panel1);
    Button1->OnClick = [this](ui::TObject* sender) { Button1Click(sender); };

    Button2 = new ui::TButton(this);
    Button2->SetName("Button2");
    Button2->SetBounds(286, 206, 80, 25);
    Button2->SetParent(Panel1);

    BitBtn1 = new ui::TBitBtn(this);
    BitBtn1->SetName("BitBtn1");
    BitBtn1->SetKind(ui::bkOK);
    BitBtn1->SetBounds(157, 282, 80, 25);
    BitBtn1->SetParent(this);

    OnCreate = [this](ui::TObject* sender) { FormCreate(sender); };
    OnDestroy = [this](ui::TObject* sender) { FormDestroy(sender); };
    OnShow = [this](ui::TObject* sender) { FormShow(sender); };
    OnClose = [this](ui::TObject* sender, ui::TCloseAction& action) { FormClose(sender, action); };
    OnKeyPress = [this](ui::TObject* sender, char& key) { FormKeyPress(sender, key); };
}

// The catalogue is only created here; its texts are loaded in FormShow.
void TApropos::FormCreate(ui::TObject*) {
    Msgs = std::make_unique<TMessages>(0);
    ToolPath = ReadRegistryString(ui::HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools\\MSInfo", "Path");
    // The user's own entry is consulted only when the machine-wide one gives nothing.
    if (ToolPath.empty()) ToolPath = ReadRegistryString(ui::HKEY_CURRENT_USER, "Software\\Microsoft\\MSInfo", "Path");
    Button1->SetVisible(!ToolPath.empty());
}

void TApropos::FormDestroy(ui::TObject*) { Msgs.reset(); }

// The catalogue is loaded again on each showing, so a changed language or debug option takes
// effect without a new form.
void TApropos::FormShow(ui::TObject*) {
    if (!Msgs) return;
    char path[FilePathSize];
    // The pattern takes the language first and the catalogue name second. A result too long for
    // the buffer is cut, and the check below is made on the cut path that would be opened.
    std::snprintf(path, sizeof path, NameTable[NtCatalogue], AppConfig.Get(CfgLanguage), "ABOUT");
    // The language comes from an INI file: a name that leads outside the program's data
    // is treated as a missing catalogue.
    if (rt::IsConfined(path)) {
        Msgs->Load(path, 0);
    } else {
        Msgs->Close();
    }
    // The modulus and the argument formats are in place before the entries are checked and the
    // first text is fetched.
    Msgs->Modulus = NumericKey;
    Msgs->SetArgFormatTable(AboutFormats);
    Msgs->ShowErrors = (OptionFlags & OPT_DEBUG) != 0 ? 1 : 0;

    // With a damaged entry the box closes again before any caption is set from the catalogue.
    if (Msgs->CountCorrupt() > 0) {
        Close();
        return;
    }

    const BuildDay built = ParseBuildDay(BuildDate);
    // The catalogue supplies the month names, so the date appears in the chosen language although
    // BuildDate carries an English abbreviation.
    const std::string month = MonthName(BuildDate, CatalogueText(*Msgs, AtMonths));
    Label1->SetCaption(ui::Application->Title());
    Label2->SetCaption(CatalogueText(*Msgs, AtBuildDate, {built.day, month, built.year, BuildTime}));
    Label3->SetCaption(CatalogueText(*Msgs, AtBuildYear, {built.year}));
    Label4->SetCaption(CatalogueText(*Msgs, AtDescription));
    Label7->SetCaption(CatalogueText(*Msgs, AtMailLabel));
    Label9->SetCaption(CatalogueText(*Msgs, AtWebLabel));
    Label5->SetCaption(CatalogueText(*Msgs, AtMaker));
    Label12->SetCaption(CatalogueText(*Msgs, AtContactLabel));
    Label13->SetCaption(CatalogueText(*Msgs, AtContact));
    // Has to follow the line that sets Label13, because its caption decides the layout.
    SetLayout(Label13->Caption() == "?");
    // SendMail takes this caption as the bracketed part of the subject.
    Label6->SetCaption(CatalogueText(*Msgs, AtProduct));
    Button1->SetCaption(CatalogueText(*Msgs, AtSystemInfoButton));
    Button2->SetCaption(CatalogueText(*Msgs, AtMailButton));
    BitBtn1->SetCaption(CatalogueText(*Msgs, AtOkButton));
    SetActiveControl(BitBtn1);
}

// Without a second contact line the box is shorter.
void TApropos::SetLayout(bool compact) {
    Label12->SetVisible(!compact);
    Label13->SetVisible(!compact);
    // Both layouts use absolute values, so switching between them over several showings never adds
    // up. In the compact one the panel and Label5 lose 10, the OK button moves up by 10 and the
    // form loses 9. A change to one number needs the others checked.
    SetHeight(compact ? 331 : 340);
    Panel1->SetHeight(compact ? 257 : 267);
    Label5->SetHeight(compact ? 17 : 27);
    BitBtn1->SetTop(compact ? 272 : 282);
}

// The close action is left as it was handed in, so closing goes on as usual.
void TApropos::FormClose(ui::TObject*, ui::TCloseAction&) { PlaySoundByIndex(CloseSoundEntry, SoundAsync); }

void TApropos::FormKeyPress(ui::TObject*, char& key) {
    // 27 is the Esc key.
    if (key == 27) Close();
}

void TApropos::Button1Click(ui::TObject*) {
    Close();
    // The button is visible only when a path was found; the test also covers a click raised from
    // code. The program's own path goes first in the argument list, as its argument zero.
    if (!ToolPath.empty()) rt::Spawn(rt::P_DETACH, ToolPath, {ToolPath, ""});
}

void TApropos::Label8Click(ui::TObject*) { SendMail(Label8->Caption()); }

// This link's caption is a name, so the address comes from the catalogue instead. Without a
// catalogue the message opens with no recipient.
void TApropos::Label11Click(ui::TObject*) { SendMail(Msgs ? CatalogueText(*Msgs, AtMailAddress) : std::string()); }

void TApropos::Label10Click(ui::TObject*) {
    // Two lookups: the extension gives a file type, and the type gives its open command. A type
    // "htmlfile" leads to "\htmlfile\shell\open\command".
    const std::string type = ReadRegistryString(ui::HKEY_CLASSES_ROOT, "\\.htm", "");
    // A type of one character or none counts as not registered, and the click does nothing.
    if (type.size() <= 1) return;
    const std::string command = ReadRegistryString(ui::HKEY_CLASSES_ROOT, "\\" + type + "\\shell\\open\\command", "");
    // The box closes only when the program has started; otherwise it stays open, without a
    // message.
    if (StartOpener(command, Label10->Caption())) BitBtn1->Click();
}

// Builds the argument from the registered mail command, since that command also decides what must
// stand before the address.
void TApropos::SendMail(const std::string& address) {
    const std::string command = ReadRegistryString(ui::HKEY_CLASSES_ROOT, "\\mailto\\shell\\open\\command", "");
    const std::string argument = MailArgument(command, address, ui::Application->Title(), Label6->Caption());
    if (StartOpener(command, argument)) BitBtn1->Click();
}

// Returns true only if a process was started. The program gets a single argument, so other
// switches in the registered command are not passed on.
bool TApropos::StartOpener(const std::string& command, const std::string& argument) {
    if (command.size() <= 1) return false;
    const std::string program = CommandProgram(command);
    if (program.empty()) return false;
    // P_NOWAIT returns at once, so the form does not wait for the program to end; a failed start
    // gives -1.
    return rt::Spawn(rt::P_NOWAIT, program, {program, argument}) > 0;
}

std::string TApropos::CommandProgram(const std::string& command) {
    if (command.empty() || command[0] != '"') return command;
    // A quoted command yields the text between its first quote and its last: "mail.exe" /c %1
    // gives mail.exe. A lone opening quote gives an empty name, which StartOpener refuses.
    const size_t last = command.rfind('"');
    return last == 0 ? std::string() : command.substr(1, last - 1);
}

std::string TApropos::MailArgument(const std::string& command, const std::string& address, const std::string& title,
                                   const std::string& label) {
    // Keeps what is glued to the front of the placeholder in the last word. For mail.exe /m:%1 the
    // last word is /m:%1 and the prefix /m:, so the argument starts with /m:mailto:. For mail.exe
    // %1 the prefix is empty.
    const size_t blank = command.rfind(' ');
    const std::string lastWord = blank == std::string::npos ? command : command.substr(blank + 1);
    const size_t percent = lastWord.rfind('%');
    const std::string prefix = percent == std::string::npos ? std::string() : lastWord.substr(0, percent);
    return prefix + "mailto:" + address + "?Subject=" + title + " [" + label + "]";
}

std::string TApropos::MonthName(const std::string& buildDate, const std::string& monthNames) {
    // The build date begins with a three-letter month. "Mar" is found at position 2, so two line
    // breaks are skipped and the third line of the names is returned.
    const std::string abbreviation = buildDate.substr(0, 3);
    size_t month = 0;
    while (month < MonthAbbreviations.size() && abbreviation != MonthAbbreviations[month]) ++month;
    size_t start = 0;
    for (size_t line = 0; line < month && start != std::string::npos; ++line) {
        start = monthNames.find('\n', start);
        // Steps past the line break to the start of the next line. If the text runs out of lines,
        // start stays npos and ends the loop.
        if (start != std::string::npos) ++start;
    }
    // An unknown abbreviation, or a list with too few lines, gives an empty name.
    if (month == MonthAbbreviations.size() || start == std::string::npos) return "";
    // On a last line without a line break, find returns npos; the length is then huge and substr
    // stops at the end of the text.
    return monthNames.substr(start, monthNames.find('\n', start) - start);
}
