// INI files and option strings: the file applied to a configuration table, then its Flag=
// words and a command line made of the input's last line scanned as the start-up does.
#include <string>
#include <vector>

#include "foundation/config.h"
#include "foundation/ini_file.h"
#include "foundation/options.h"
#include "foundation/string_helpers.h"
#include "foundation/tarray.h"
#include "fuzz_support.h"

namespace {

// The start-up's option strings.
constexpr const char* FlagOptions = "r:x:SDiwCtgbeV?";
constexpr const char* CommandLineOptions = "l:s:";

// Splits the line at spaces, dropping the empty words that runs of spaces give, and scans the
// words as a program's arguments.
void ScanCommandLine(std::string_view line) {
    // The first word stands for the program name, as in a real argv.
    std::vector<std::string> words{"orvane"};
    size_t from = 0;
    while (from < line.size()) {
        const size_t end = std::min(line.find(' ', from), line.size());
        if (end > from) words.emplace_back(line.substr(from, end - from));
        from = end + 1;
    }
    // The pointers are taken only once all words are in place, because a growing vector can move
    // its strings.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    // The closing null is not counted in argc.
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());
    for (int letter = GetOpt(argc, argv.data(), CommandLineOptions); letter != -1;
         letter = GetOpt(argc, argv.data(), CommandLineOptions)) {
        if (letter == 's' && OptArg != nullptr) {
            int values[4] = {0, 0, 0, 0};
            // Fields the text does not supply keep their 0, so "5:6" fills only the first two.
            std::sscanf(OptArg, "%d:%d:%d:%d", &values[0], &values[1], &values[2], &values[3]);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv_fuzz::ProgramFolder();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    orv_fuzz::WriteFile("FUZZ.INI", bytes);

    Config config;
    ApplyIniFile(config, "FUZZ.INI");
    IniFileText(config);

    // The scans keep their position between calls, so without this an input would depend on the
    // one before it.
    ResetOptionScans();
    TArray<char*> words(4);
    SplitChar(words, config.Get(CfgFlag), ' ');
    for (int letter = GetOptWords(words, FlagOptions); letter != -1; letter = GetOptWords(words, FlagOptions)) {}
    // Comes after the scan, which still reads these words.
    FreeFieldTexts(words);

    // Without a line break the whole input is the command line. An input that ends in one gives an
    // empty line, which leaves just the program name.
    const size_t lastLine = bytes.rfind('\n');
    ScanCommandLine(lastLine == std::string_view::npos ? bytes : bytes.substr(lastLine + 1));
    return 0;
}
