/*
 * Fills the main window's menus, buttons and captions from the message catalogue. BuildMenus runs
 * once during start-up and adds a language entry for each usable catalogue folder, while FormShow
 * sets the texts and is called again whenever language or message display changes. OptionFlags
 * decides which entries and buttons appear.
 */
#include <cstdlib>

#include "app/orv_win.h"
#include "forms/list_user.h"
#include "foundation/common_messages.h"
#include "foundation/config.h"
#include "foundation/messages.h"
#include "foundation/numeric_key.h"
#include "foundation/options.h"
#include "platform/runtime/paths.h"
#include "platform/ui/application.h"
#include "platform/ui/graphics.h"

namespace {

// Where the program keeps its own pictures (language flags, menu pictures).
constexpr const char* ResourceFolder = "BMP\\RES\\";

}  // namespace

std::string LanguageCodeOf(const std::string& caption) {
    // "Deutsch (DEU)" has its brackets at 8 and 12, so 12 - 8 - 1 = 3 characters from position 9
    // give "DEU". A caption without both brackets gives an empty code.
    const size_t open = caption.find('(');
    if (open == std::string::npos) return "";
    const size_t close = caption.find(')', open + 1);
    if (close == std::string::npos) return "";
    return caption.substr(open + 1, close - open - 1);
}

void TOrvWin::FormShow(ui::TObject*) {
    // StartUp sets this tag as its last step; before that the catalogue and other objects may not
    // be ready.
    if (ui::Application->Tag() != 1) return;
    const std::string versionLines = CommonText(CmHeaderLines);
    // Without a line break find returns npos, and substr then takes the whole text.
    const std::string firstLine = versionLines.substr(0, versionLines.find('\n'));

    SetCaption(CommonText(CmProgramCaption));
    // Read back before the bracketed part is added, so the application title gets the plain
    // program name.
    const std::string caption = Caption();
    ui::Application->SetTitle(CommonText(CmVersionTitle, {caption, 4, 7}));
    SetCaption(caption + " [" + CommonText(CmProductCaption) + " - " + firstLine + "]");

    const std::pair<ui::TMenuItem*, unsigned> menuTexts[] = {
        {Language, CmLanguageMenu}, {Config, CmSettingsMenu}, {Option, CmToolsMenu},  {Reset, CmResetMenu},
        {Help, CmHelpMenu},         {Topics, CmTopicsMenu},   {AboutMe, CmAboutMenu}, {Quit, CmQuitMenu}};
    for (const auto& [item, n] : menuTexts) item->SetCaption(CommonText(n));
    Reset->SetEnabled(true);

    BitBtn1->SetCaption(CommonText(CmNextButton));
    BitBtn2->SetCaption(CommonText(CmStopButton));
    BitBtn8->SetCaption(CommonText(CmPrevButton));
    BitBtn10->SetCaption(CommonText(CmExitButton));

    // The Stop and Next buttons have fixed places beside the Prev button; without it both move
    // left by their own shift.
    if ((OptionFlags & OPT_PREVBUTTON) != 0) {
        BitBtn8->SetVisible(true);
        BitBtn2->SetLeft(StopLeft);
        BitBtn1->SetLeft(NextLeft);
    } else {
        BitBtn2->SetLeft(StopLeft - StopShiftWithoutPrev);
        BitBtn1->SetLeft(NextLeft - NextShiftWithoutPrev);
    }
    // Outside debug mode a non-zero Evaluate setting disables Stop. Text that is not a number
    // reads as 0 and leaves it enabled.
    BitBtn2->SetEnabled((OptionFlags & OPT_DEBUG) != 0 || std::atol(AppConfig.Get(CfgEvaluate)) == 0);
}

void TOrvWin::BuildMenus() {
    Messages->SetVisible((OptionFlags & OPT_DEBUG) != 0);
    Option->SetVisible((OptionFlags & (OPT_DEBUG | OPT_OPTIONMENU)) != 0);
    Language->SetVisible((OptionFlags & OPT_LANGMENU) != 0);

    // The file name of the catalogue in use, without its folder; a language is offered only if its
    // folder holds a file of this name.
    const std::string commonName = rt::SplitPath(CommonMessages->Path).name + rt::SplitPath(CommonMessages->Path).ext;
    for (const rt::FoundFile& entry : rt::FindFiles("MSG\\*.*")) {
        if (!entry.isFolder) continue;
        const std::string path = "MSG\\" + entry.name + "\\" + commonName;
        if (!rt::IsRegularFile(path)) continue;
        // A separate, short-lived catalogue per folder, so CommonMessages keeps its current
        // language while the names are read.
        TMessages catalogue;
        if (!catalogue.Load(path, NumericKey)) continue;
        // Replaces the key from loading with the one LoadCommonMessages saved, before any text is
        // fetched.
        catalogue.Key = MessageKey;
        const std::string caption = catalogue.Get(CmLanguageName);
        auto* item = new ui::TMenuItem(this);
        item->SetCaption(caption);
        // The code from the caption also names the flag picture: "DEU" leads to BMP\RES\DEU.BMP in
        // the program's folder.
        item->SetName(LanguageCodeOf(caption));
        const std::unique_ptr<ui::TBitmap> flag = LoadResourceBitmap(item->Name());
        // A missing flag still gives a bitmap object, an empty one, so this pointer is not null.
        item->SetBitmap(flag.get());
        item->OnClick = [this](ui::TObject* sender) { LanguageClick(sender); };
        Language->Add(item);
    }

    const std::pair<ui::TMenuItem*, unsigned> pictures[] = {
        {Reset, CmResetPicture}, {Topics, CmTopicsPicture}, {AboutMe, CmAboutPicture}};
    for (const auto& [item, n] : pictures) {
        // The picture's name is itself a catalogue text, so each language can name its own.
        const std::unique_ptr<ui::TBitmap> picture = LoadResourceBitmap(CommonText(n));
        item->SetBitmap(picture.get());
    }
}

void TOrvWin::MessagesClick(ui::TObject*) {
    Messages->SetChecked(!Messages->Checked());
    if (CommonMessages != nullptr) {
        if (Messages->Checked())
            CommonMessages->Flags |= MsgfShowNumbers;
        else
            CommonMessages->Flags &= static_cast<uint8_t>(~MsgfShowNumbers);
    }
    // Texts already on screen do not follow the flag by themselves; both forms must fetch them
    // again.
    FormShow(this);
    if (UsrList != nullptr) UsrList->FormShow(UsrList);
}

void TOrvWin::TestRunFromCD() {
    // The first two characters are the drive, so "D:\APP\X.EXE" gives "D:\", the root form
    // GetDriveType expects.
    const std::string root = rt::ProgramPath().substr(0, 2) + "\\";
    RunFromCD = rt::GetDriveTypeA(root.c_str()) == rt::DRIVE_CDROM ? 1 : 0;
    // RunFromCD is set in every case; the status bar and colour changes below are for debug mode
    // only.
    if ((OptionFlags & OPT_DEBUG) == 0) return;
    StatusBar->SetSimpleText(RunFromCD != 0 ? "CDROM" : "");
    StatusBar->Panels()->Add();
    SetColor(ui::clBtnFace);
}

std::unique_ptr<ui::TBitmap> TOrvWin::LoadResourceBitmap(const std::string& name) {
    auto bitmap = std::make_unique<ui::TBitmap>();
    const std::string path = rt::ProgramFolder() + "\\" + ResourceFolder + name + ".BMP";
    // An empty name would otherwise look for a file called ".BMP".
    if (!name.empty() && rt::IsRegularFile(path)) bitmap->LoadFromFile(path);
    return bitmap;
}
