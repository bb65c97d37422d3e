/*
 * Chooses the product table line that fits the configured language and the program's data version,
 * and copies its bracketed groups into the lists of a Product. Read opens the table, tests line
 * after line and passes the fitting one to Take, which also hands the product's root folder to the
 * runtime path functions. If none fits, the error keeps the reason that tells most. AppConfig has
 * to be filled before Read, since the folder and the language come from it.
 */
#include "foundation/product.h"

#include <strings.h>

#include <cstdio>
#include <utility>

#include "foundation/config.h"
#include "foundation/logerr.h"
#include "foundation/name_table.h"
#include "foundation/string_helpers.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/paths.h"

Product* AppProduct = nullptr;

namespace {

constexpr int GroupCount = 8;

// A leading '?' stands for the drive the program runs from.
std::string WithProgramDrive(std::string path) {
    if (!path.empty() && path[0] == '?') {
        const std::string program = rt::ProgramPath();
        // Just the letter is replaced: "?:\DATA" run from drive D becomes "D:\DATA". With no
        // program path the '?' stays.
        if (!program.empty()) path[0] = program[0];
    }
    return path;
}

std::string ProductTablePath() {
    const char* root = AppConfig.Get(CfgRootDir);
    std::string path(*root != '\0' ? root : ".");
    path.append("\\").append(NameTable[NtProductTable]);
    return WithProgramDrive(std::move(path));
}

// Groups are read in order up to the first empty one.
std::string MissingGroupText(unsigned found) {
    // The groups before the gap were filled, so 4 found means that group 5 is the one to name.
    return "group " + std::to_string(found + 1) + " of its eight [...] groups is empty or missing";
}

const char* FirstText(TArray<char*>& list) {
    if (list.Count == 0) return "";
    const char* text = list.At(list.Base);
    return text != nullptr ? text : "";
}

}  // namespace

std::string DataVersionText() {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(DataVersionHigh),
                  static_cast<unsigned>(DataVersionLow));
    return text;
}

int VersionPart(const char* text, int i) {
    TArray<char*> fields;
    SplitChar(fields, text, ':');
    int part = 0;
    // The mask drops the last two hex digits from the comparison: "0200" and "02FF" both give
    // 0x200. A count of 0 makes HexToInt take the whole field.
    if (i >= 0 && static_cast<unsigned>(i) < fields.Count)
        part = static_cast<int>(static_cast<uint32_t>(HexToInt(fields.At(fields.Base + i), 0)) & 0xFFFFFF00u);
    FreeFieldTexts(fields);
    return part;
}

int ParseVersionPair(const char* text) {
    const uint32_t high = static_cast<uint32_t>(VersionPart(text, 0));
    const uint32_t low = static_cast<uint32_t>(VersionPart(text, 1));
    // "2100:0200" gives 0x21000000 + 0x200 = 0x21000200; unsigned arithmetic keeps the shift
    // defined.
    return static_cast<int>((high << 16) + low);
}

Product::Product() = default;

Product::~Product() { Empty(); }

void Product::Empty() {
    // These lists own heap copies of their texts, which must be deleted; Loaded and Spare hold
    // plain numbers.
    for (TArray<char*>* list : {&Name, &Info, &Directory, &Code, &Version, &Extra, &Language}) FreeFieldTexts(*list);
    Loaded.Clear();
    Spare.Clear();
}

const char* Product::NameText() { return FirstText(Name); }
const char* Product::DirectoryText() { return FirstText(Directory); }
const char* Product::CodeText() { return FirstText(Code); }

std::string Product::CodeToFirstDot() {
    const std::string code = CodeText();
    const size_t dot = code.find('.');
    return dot == std::string::npos ? std::string() : code.substr(0, dot);
}

// For the code "A.B.C" this gives "A.B", while CodeToFirstDot gives "A".
std::string Product::CodeToLastDot() {
    const std::string code = CodeText();
    const size_t dot = code.rfind('.');
    return dot == std::string::npos ? std::string() : code.substr(0, dot);
}

std::string ProductTableError::Text() const {
    std::string text = path;
    if (line > 0) text.append(":").append(std::to_string(line));
    if (!reason.empty()) text.append(": ").append(reason);
    return text;
}

int Product::Read(ProductTableError& error) {
    const std::string path = ProductTablePath();
    // Every box names the table with its full path.
    const std::string fullPath = rt::FullPathName(path);
    TLogerr reader(path, IOF_KEEP, '\n');
    if (!reader.IsOpen) {
        error = {rt::ERROR_FILE_NOT_FOUND, fullPath, 0, ""};
        return -1;
    }
    // A missing table has returned by now and leaves an earlier product in place. From here on, a
    // result other than 1 leaves the lists empty.
    Empty();
    const std::string wanted = DataVersionText();
    // The program's own version goes through the same parser as the lines, so both lose the same
    // low bits.
    const int wantedValue = ParseVersionPair(wanted.c_str());
    const char* language = AppConfig.Get(CfgLanguage);
    // Why no line fitted, from the line that tells most: one of the language with another
    // data version, else the first that could not be split into its eight groups.
    enum Told { Nothing, BrokenLine, Decisive };
    Told told = Nothing;
    error = {0, fullPath, 0, "no line for the language \"" + std::string(language) + "\""};
    if (reader.Utf16) {
        error = {0, fullPath, 1, TLogerr::Utf16Reason};
        // Ranks highest from the start, so that no line read below replaces this reason.
        told = Decisive;
    }
    std::string line;
    while (reader.ReadLine(line, 0)) {
        const int number = static_cast<int>(reader.LastLineRead());
        // Lines are split at '\n', so a table with CR LF line ends leaves a '\r' here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        TArray<char*> groups;
        SplitBracketFields(groups, line.c_str(), '[');
        const unsigned found = groups.Count;
        // Counts '[' characters and not filled groups, so the language is found even when an
        // earlier group is empty and found stops short.
        const bool ofLanguage = strcasecmp(GetField(line.c_str(), 8, '[', ']'), language) == 0;
        // Copied into a string because GetField returns one shared buffer that its next call
        // overwrites.
        const std::string version = GetField(line.c_str(), 5, '[', ']');
        const bool ofVersion = ParseVersionPair(version.c_str()) == wantedValue;
        if (ofLanguage && ofVersion && found >= GroupCount) Take(groups);
        FreeFieldTexts(groups);
        if (ofLanguage && ofVersion) {
            if (found >= GroupCount) {
                error = {};
                return 1;
            }
            // An incomplete line that fits ends the search; later lines are not tried.
            error = {rt::ERROR_WRITE_PROTECT, fullPath, number, MissingGroupText(found)};
            return -1;
        }
        // The first line with the right language and another version wins; later ones find told
        // already at its highest.
        if (ofLanguage && told < Decisive) {
            error = {0, fullPath, number, "data version \"" + version + "\"; this program reads " + wanted};
            told = Decisive;
        } else if (!ofLanguage && found < GroupCount && told < BrokenLine) {
            // Records the first broken line only, and a later line of the right language still
            // replaces it.
            error = {0, fullPath, number, MissingGroupText(found) + ", so its language is not read"};
            told = BrokenLine;
        }
    }
    return 0;
}

// Needs at least eight groups, which Read has checked. The texts are copied, so the caller still
// frees groups.
void Product::Take(TArray<char*>& groups) {
    const std::string directory = WithProgramDrive(groups.At(groups.Base + 2));
    AppendCopy(Name, groups.At(groups.Base + 0));
    AppendCopy(Info, groups.At(groups.Base + 1));
    AppendCopy(Directory, directory);
    AppendCopy(Code, groups.At(groups.Base + 3));
    AppendCopy(Version, groups.At(groups.Base + 4));
    // The sixth group of the line is not copied; this list gets the number 1 in its place.
    Loaded.Insert(Loaded.Base + static_cast<int>(Loaded.Count), 1, 1);
    AppendCopy(Extra, groups.At(groups.Base + 6));
    AppendCopy(Language, groups.At(groups.Base + 7));
    Spare.Insert(Spare.Base + static_cast<int>(Spare.Count), 0, 1);
    // A product at a drive root or above the program keeps to the folders it owns.
    rt::SetProductRoot(directory, {"LDE", "CTX", CodeToFirstDot(), CodeToLastDot()});
}
