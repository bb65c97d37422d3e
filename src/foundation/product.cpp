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
    if (i >= 0 && static_cast<unsigned>(i) < fields.Count)
        part = static_cast<int>(static_cast<uint32_t>(HexToInt(fields.At(fields.Base + i), 0)) & 0xFFFFFF00u);
    FreeFieldTexts(fields);
    return part;
}

int ParseVersionPair(const char* text) {
    const uint32_t high = static_cast<uint32_t>(VersionPart(text, 0));
    const uint32_t low = static_cast<uint32_t>(VersionPart(text, 1));
    return static_cast<int>((high << 16) + low);
}

Product::Product() = default;

Product::~Product() { Empty(); }

void Product::Empty() {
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

std::string Product::CodeToLastDot() {
    const std::string code = CodeText();
    const size_t dot = code.rfind('.');
    return dot == std::string::npos ? std::string() : code.substr(0, dot);
}

int Product::Read(ProductTableError& error) {
    const std::string path = ProductTablePath();
    TLogerr reader(path, IOF_KEEP, '\n');
    if (!reader.IsOpen) {
        error = {rt::ERROR_FILE_NOT_FOUND, path};
        return -1;
    }
    Empty();
    const int wanted = ParseVersionPair(DataVersionText().c_str());
    std::string line;
    while (reader.ReadLine(line, 0)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (strcasecmp(GetField(line.c_str(), 8, '[', ']'), AppConfig.Get(CfgLanguage)) != 0) continue;
        const std::string version = GetField(line.c_str(), 5, '[', ']');
        if (ParseVersionPair(version.c_str()) != wanted) continue;

        TArray<char*> groups;
        SplitBracketFields(groups, line.c_str(), '[');
        if (groups.Count < GroupCount) {
            FreeFieldTexts(groups);
            error = {rt::ERROR_WRITE_PROTECT, path};
            return -1;
        }
        const std::string directory = WithProgramDrive(groups.At(groups.Base + 2));
        AppendCopy(Name, groups.At(groups.Base + 0));
        AppendCopy(Info, groups.At(groups.Base + 1));
        AppendCopy(Directory, directory);
        AppendCopy(Code, groups.At(groups.Base + 3));
        AppendCopy(Version, groups.At(groups.Base + 4));
        Loaded.Insert(Loaded.Base + static_cast<int>(Loaded.Count), 1, 1);
        AppendCopy(Extra, groups.At(groups.Base + 6));
        AppendCopy(Language, groups.At(groups.Base + 7));
        Spare.Insert(Spare.Base + static_cast<int>(Spare.Count), 0, 1);
        FreeFieldTexts(groups);
        // A product at a drive root or above the program keeps to the folders it owns.
        rt::SetProductRoot(directory, {"LDE", "CTX", CodeToFirstDot(), CodeToLastDot()});
        return 1;
    }
    return 0;
}
