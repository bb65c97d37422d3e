/*
 * Brings the main window up when its form is created: INI settings and command line first, then
 * product, message catalogue, server, pictures, display, menus and engine. Each step reads what
 * earlier ones left in AppConfig, OptionFlags, AppProduct and CommonMessages, so the order of
 * calls in StartUp matters. A required step that fails makes StartUp return false, and FormCreate
 * then terminates the application. Setting the application's tag to 1 comes last and marks the
 * start-up as complete.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "app/orv_win.h"
#include "app/program_arguments.h"
#include "engine/vte.h"
#include "foundation/common_messages.h"
#include "foundation/config.h"
#include "foundation/ini_file.h"
#include "foundation/ini_key_line.h"
#include "foundation/logerr.h"
#include "foundation/messages.h"
#include "foundation/numeric_key.h"
#include "foundation/options.h"
#include "foundation/product.h"
#include "foundation/sound.h"
#include "foundation/string_helpers.h"
#include "foundation/system_error_box.h"
#include "foundation/tarray.h"
#include "forms/splash.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/files.h"
#include "platform/runtime/paths.h"
#include "platform/ui/application.h"
#include "platform/ui/icon.h"

namespace {

// A colon after a letter means that the option takes an argument, as in getopt: r and x do, the
// rest stand alone. V and ? are accepted but fall into the scan's default branch.
constexpr const char* FlagOptions = "r:x:SDiwCtgbeV?";
constexpr const char* CommandLineOptions = "l:s:";
// The trace log: read, write, append.
constexpr int TraceLogMode = 0x0B;
constexpr unsigned SoundAsync = 1;
constexpr int ErrorFileNotFound = 2;
constexpr int ErrorInvalidData = 13;

// Argument formats of the COMMON catalogue; every other entry formats its arguments as texts.
const char* const* CommonFormatTable() {
    // Built once, on the first call, and static so that the pointer given to the catalogue
    // outlives it. Entries not assigned below keep the empty format.
    static const std::array<const char*, 117> table = [] {
        std::array<const char*, 117> formats{};
        formats.fill("");
        formats[CmVersionTitle] = "%s %d %d";
        formats[CmStepLine] = "%02d %d";
        formats[56] = "%.10s %s %d %s";
        formats[CmScoreLine] = "%d %02.1lf";
        formats[CmQuestionLine] = "%d %-d";
        formats[CmBadContextLine] = "%d %d %.80s";
        for (int n : {67, 68, 69, 75}) formats[n] = "%d";
        formats[77] = "%d %d %s %d";
        formats[CmServerUnreachable] = "%s %d";
        formats[100] = "%lX %lX %lX %lX";
        for (int n : {110, 111, 112}) formats[n] = "%02X";
        // Index 116 is the last of the 117 slots; it holds null where the other entries hold a
        // string.
        formats[116] = nullptr;
        return formats;
    }();
    return table.data();
}

// sscanf's "%d", saturating at the int32 limits where sscanf would overflow.
bool ScanNumber(const char*& text, int32_t& value) {
    char* end = nullptr;
    const long long number = std::strtoll(text, &end, 10);
    // Without a digit to read, strtoll leaves end at text; both text and value then stay as they
    // were, so callers keep their defaults.
    if (end == text) return false;
    // "5000000000" becomes 2147483647. Longer numbers are already cut to the long long range by
    // strtoll and end at the same limit.
    value = static_cast<int32_t>(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
    text = end;
    return true;
}

// The product table's own text, then the line of the table that tells why none fitted and
// where Language= came from, so that the box names the cause and not only its consequence.
std::string BadVersionText(const ProductTableError& unmatched, bool languageFromCommandLine) {
    char text[96];
    std::snprintf(text, sizeof text, "%s: bad version %lX:%lX", "PRODUCT.DAT",
                  static_cast<unsigned long>(DataVersionHigh), static_cast<unsigned long>(DataVersionLow));
    // With -l the configured language no longer comes from the INI file, so pointing at a line of
    // that file would mislead.
    const std::string origin = languageFromCommandLine ? "the command line's -l sets Language= to \"" +
                                                             std::string(AppConfig.Get(CfgLanguage)) + "\""
                                                       : FindIniKeyLine(ProgramIniPath(), CfgLanguage).Note();
    return std::string(text) + "\n" + unmatched.Text() + "\n" + origin;
}

// A pace the answer timer can count in milliseconds.
int32_t BoundedDelay(int32_t seconds) { return std::clamp(seconds, int32_t{0}, MaxAnswerDelay); }

}  // namespace

void TOrvWin::FormCreate(ui::TObject*) {
    if (!StartUp()) ui::Application->Terminate();
}

bool TOrvWin::StartUp() {
    if (LoadIniFile() < 0) return false;
    // The log object must exist before the flags are scanned, because option r opens it at once.
    TraceLog = std::make_unique<TLogerr>();
    ScanFlagOptions();
    {
        const std::vector<std::string>& arguments = ProgramArguments();
        // GetOpt expects word 0 to be the program's name, so an empty argument list gets one.
        std::vector<std::string> words = arguments.empty() ? std::vector<std::string>{"orvane"} : arguments;
        // The strings in words own the characters and argv only points into them, so argv is valid
        // no longer than this block. The closing null follows the convention of main and is not
        // counted in argc.
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        // Runs after the flag options, so the delay given with -s replaces the one from x.
        ScanCommandLine(static_cast<int>(words.size()), argv.data());
    }

    delete AppProduct;
    AppProduct = new Product();
    ProductTableError unmatched;
    // 1 means a loaded product. 0 means that no entry fitted, which the box explains; other
    // results end the start-up without a box here.
    const int loaded = AppProduct->Load(&unmatched);
    if (loaded == 0) {
        SystemErrorBox(BadVersionText(unmatched, LanguageFromCommandLine).c_str(), ErrorInvalidData);
        return false;
    }
    if (loaded != 1) return false;

    // Needs the product, whose code becomes the catalogue's AltName, and the language that -l may
    // have replaced.
    if (LoadCommonMessages() < 0) return false;
    ApplyCommonStampGate();
    if (!ConnectServer()) return false;

    SetCaption(CommonMessages->Get(CmProgramCaption));
    const std::string caption = Caption();
    // The arguments must keep the order and types of the "%s %d %d" entry in CommonFormatTable.
    ui::Application->SetTitle(CommonMessages->Get(CmVersionTitle, {caption, 4, 7}));

    const std::string code = ProductCodeToFirstDot();
    // With the code "ABC" this is BMP\ABC.ICO, relative to the current folder. A missing icon or
    // picture is skipped and does not stop the start-up.
    const std::string iconPath = "BMP\\" + code + ".ICO";
    if (rt::IsRegularFile(iconPath)) {
        ui::TIcon icon;
        if (icon.LoadFromFile(iconPath)) ui::Application->SetIcon(&icon);
    }
    const std::string picturePath = "BMP\\" + code + ".BMP";
    if (rt::IsRegularFile(picturePath)) Image->Picture()->LoadFromFile(picturePath);

    if (!CheckResolution()) return false;
    // Comes after CheckResolution, which may have changed the display height that FindTaskbar
    // compares.
    FindTaskbar();
    ShowStartSplash();
    BuildMenus();
    TestRunFromCD();
    // Seeding with the clock gives different runs different random sequences.
    rt::SRand(static_cast<unsigned>(rt::WallTime()));

    Engine = std::make_unique<TVTE>();
    Engine->SetControls(this, Panel1, Image, MediaPlayer);
    // The engine only borrows the log; TraceLog stays the owner, so FormDestroy clears this
    // pointer before it frees the log.
    if ((OptionFlags & OPT_TRACE) != 0) Engine->Log = TraceLog.get();

    ui::Application->SetHintPause(0);
    ui::Application->SetHintHidePause(30000);
    ui::Application->SetHintShortPause(0);
    Timer->SetEnabled(true);
    PlaySoundFile(CommonMessages->Get(CmStartSound, {code}), SoundAsync);
    // FormShow returns at once until this tag is 1, so the window's texts are not set from a
    // half-finished start-up.
    ui::Application->SetTag(1);
    return true;
}

void TOrvWin::ScanFlagOptions() {
    TArray<char*> words(4);
    // The Flag setting is cut at blanks and its words are scanned like command-line options, with
    // arguments arriving in WordOptArg.
    SplitChar(words, AppConfig.Get(CfgFlag), ' ');
    for (int letter = GetOptWords(words, FlagOptions); letter != -1; letter = GetOptWords(words, FlagOptions)) {
        switch (letter) {
        case 'D': OptionFlags |= OPT_DEBUG; break;
        case 'x': {
            OptionFlags |= OPT_AUTO;
            const char* text = WordOptArg != nullptr ? WordOptArg : "";
            int32_t seconds = 0;
            // A missing or unreadable number leaves 0 here, so x alone still turns on OPT_AUTO,
            // with no delay.
            ScanNumber(text, seconds);
            AnswerDelay = BoundedDelay(seconds);
            break;
        }
        case 'i': OptionFlags |= OPT_LANGMENU; break;
        case 'w': OptionFlags |= OPT_NOSPLASH; break;
        case 'C': OptionFlags |= OPT_QCONTEXT; break;
        case 'r':
            // The flag is set even if the log cannot be opened. The ">>" line marks the start of a
            // session; FormDestroy writes the matching "<<" line.
            OptionFlags |= OPT_TRACE;
            if (WordOptArg != nullptr && TraceLog != nullptr && TraceLog->Open(WordOptArg, TraceLogMode, '\n') >= 0)
                TraceLog->Print(">>%s", rt::LocalTimeText().c_str());
            break;
        case 'S': OptionFlags |= OPT_SILENT; break;
        case 'b': OptionFlags |= OPT_PREVBUTTON; break;
        case 'g': OptionFlags |= OPT_NOSCENE; break;
        case 'e': OptionFlags |= OPT_OPTIONMENU; break;
        case 't': OptionFlags |= OPT_NOQCONTEXT; break;
        default: break;
        }
    }
    // Must wait until the scan is over, since the option arguments come from these words.
    FreeFieldTexts(words);
}

void TOrvWin::ScanCommandLine(int argc, char** argv) {
    for (int letter = GetOpt(argc, argv, CommandLineOptions); letter != -1;
         letter = GetOpt(argc, argv, CommandLineOptions)) {
        if (letter == 'l' && OptArg != nullptr) {
            AppConfig.Set(CfgLanguage, OptArg);
            // Remembered for BadVersionText, which names the origin of the language.
            LanguageFromCommandLine = true;
        } else if (letter == 's' && OptArg != nullptr) {
            OptionFlags |= OPT_FIXEDRUN;
            // Fields that are not given keep these current values: "3:12" sets GroupId 3 and
            // UserId 12 and leaves Step and the delay alone.
            int32_t values[4] = {Run.UserRec.GroupId, Run.UserRec.UserId, Run.UserRec.Step, AnswerDelay};
            // "%d:%d:%d:%d": the numbers up to the first one that cannot be read.
            const char* text = OptArg;
            for (size_t n = 0; n < 4; ++n) {
                // At the end of the text the terminator is not a colon, so the loop stops before
                // anything behind it is read. "3::5" stops at the second colon and changes only
                // GroupId.
                if ((n > 0 && *text++ != ':') || !ScanNumber(text, values[n])) break;
            }
            Run.UserRec.GroupId = values[0];
            Run.UserRec.UserId = values[1];
            Run.UserRec.Step = values[2];
            // A delay set earlier by x counts here too, as it was the default for the fourth
            // number.
            if (values[3] != 0) OptionFlags |= OPT_AUTO;
            AnswerDelay = BoundedDelay(values[3]);
        }
    }
}

int TOrvWin::LoadCommonMessages() {
    const std::string path = std::string("MSG\\") + AppConfig.Get(CfgLanguage) + "\\COMMON.MSG";
    if (!CommonMessages->Load(path, 0)) {
        SystemErrorBox(path.c_str(), ErrorFileNotFound);
        return -1;
    }
    // Set only after a successful load; on failure the method returns before it touches these
    // settings.
    CommonMessages->Modulus = NumericKey;
    CommonMessages->SetArgFormatTable(CommonFormatTable());
    CommonMessages->ShowErrors = (OptionFlags & OPT_DEBUG) != 0 ? 1 : 0;
    CommonMessages->AltName = ProductCodeToFirstDot();
    // Only the low 16 bits are kept. BuildMenus uses them to read the language names from the
    // other catalogues, and ApplyCommonStampGate does not alter this copy.
    MessageKey = static_cast<uint16_t>(CommonMessages->Key);
    return 0;
}

void TOrvWin::ApplyCommonStampGate() {
    const time_t stamp = static_cast<time_t>(CommonMessages->Stamp);
    tm calendar{};
    // A stamp the runtime cannot convert leaves the catalogue as it is.
    if (localtime_r(&stamp, &calendar) == nullptr) return;
    // tm counts years from 1900 and months from 0, hence the two corrections: the year 2000 is
    // held as 100 and January as 0.
    if (calendar.tm_year + 1900 != StampYear && calendar.tm_mon + 1 != StampMonth)
        CommonMessages->Key = static_cast<uint32_t>(StampReplacementKey);
}
