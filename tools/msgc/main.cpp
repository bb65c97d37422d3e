// orv-msgc [--step] [--key K] [--header-key H] [--modulus M] [--version MAJOR.MINOR]
//          [--stamp UNIX] [--formats F] [--cp1252] SOURCE OUT.MSG
// Writes a message catalogue or conversion file from its source; --step first checks the
// source as a step catalogue; --help prints the usage. A refused source is reported as
// "SOURCE:LINE: reason" and nothing is written.
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/common/maker_files.h"
#include "tools/msgc/msgc_writer.h"
#include "tools/msgc/step_check.h"

namespace {

void PrintUsage(std::FILE* out) {
    std::fprintf(out, "usage: orv-msgc [--step] [--key K] [--header-key H] [--modulus M] [--version MAJOR.MINOR]\n"
                      "                [--stamp UNIX] [--formats F] [--cp1252] SOURCE OUT.MSG\n"
                      "SOURCE: a line \"#N\" starts message N (ascending); the lines after it are its text.\n"
                      "A text line may begin with '#' only as \"##\" (an explanation); write \\# for a text '#'.\n"
                      "Every '\\' begins an escape: \\\\ \\# \\r \\xHH give a backslash, '#', CR and any byte.\n"
                      "The source is UTF-8, converted to cp1252; --cp1252 takes its bytes as they are.\n"
                      "--step: the source is a step catalogue; each question's context line is checked.\n"
                      "A catalogue named COMMON gets the stamp the program accepts unless --stamp is given.\n"
                      "The formats and the catalogues a product needs: docs/authoring.md.\n");
}

// A wrong command line: the usage, exit code 2.
int Usage() {
    PrintUsage(stderr);
    return 2;
}

// A bad option value: the reason, then the usage.
int BadOption(const std::string& reason) {
    std::fprintf(stderr, "orv-msgc: %s\n", reason.c_str());
    Usage();
    return 1;
}

// The number after an option, from 0 to high; false after BadOption has said why.
bool OptionNumber(const std::string& option, const char* text, long long high, long long& value, int& rc) {
    if (maker::ParseInteger(text, 0, high, value)) return true;
    rc = BadOption(option + " takes a number from 0 to " + std::to_string(high) + ", not \"" + text + "\"");
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    msgc::CatalogueSpec spec;
    bool headerKeyGiven = false;
    bool stampGiven = false;
    std::string formatsPath;
    msgc::SourceEncoding encoding = msgc::SourceEncoding::Utf8;
    bool stepCatalogue = false;
    std::string sourcePath;
    std::string outPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        long long value = 0;
        int rc = 0;
        if (arg == "--key" && hasValue) {
            if (!OptionNumber(arg, argv[++i], INT32_MAX, value, rc)) return rc;
            spec.key = static_cast<int32_t>(value);
        } else if (arg == "--header-key" && hasValue) {
            if (!OptionNumber(arg, argv[++i], INT32_MAX, value, rc)) return rc;
            spec.headerKey = static_cast<int32_t>(value);
            headerKeyGiven = true;
        } else if (arg == "--modulus" && hasValue) {
            if (!OptionNumber(arg, argv[++i], 65535, value, rc)) return rc;
            spec.modulus = static_cast<uint32_t>(value);
        } else if (arg == "--stamp" && hasValue) {
            if (!OptionNumber(arg, argv[++i], UINT32_MAX, value, rc)) return rc;
            spec.stamp = static_cast<uint32_t>(value);
            stampGiven = true;
        } else if (arg == "--version" && hasValue) {
            const std::string version = argv[++i];
            const size_t dot = version.find('.');
            long long major = 0;
            long long minor = 0;
            if (dot == std::string::npos || !maker::ParseInteger(version.substr(0, dot), 0, 255, major) ||
                !maker::ParseInteger(version.substr(dot + 1), 0, 255, minor))
                return BadOption("--version takes MAJOR.MINOR, two numbers from 0 to 255, not \"" + version + "\"");
            spec.major = static_cast<uint8_t>(major);
            spec.minor = static_cast<uint8_t>(minor);
        } else if (arg == "--help") {
            PrintUsage(stdout);
            return 0;
        } else if (arg == "--step") {
            stepCatalogue = true;
        } else if (arg == "--cp1252") {
            encoding = msgc::SourceEncoding::Cp1252;
        } else if (arg == "--formats" && hasValue) {
            formatsPath = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            const bool takesValue = arg == "--key" || arg == "--header-key" || arg == "--modulus" || arg == "--stamp" ||
                                    arg == "--version" || arg == "--formats";
            return BadOption(takesValue ? arg + " needs a value" : "unknown option " + arg);
        } else if (sourcePath.empty()) {
            sourcePath = arg;
        } else if (outPath.empty()) {
            outPath = arg;
        } else {
            return Usage();
        }
    }
    if (sourcePath.empty() || outPath.empty()) return Usage();
    if (!headerKeyGiven) spec.headerKey = spec.key;
    // The program reads COMMON's texts only when its stamp shows the accepted month or year
    // in the local time zone; this one does in every zone.
    if (!stampGiven && msgc::IsCommonCatalogue(outPath)) spec.stamp = msgc::CommonStamp();

    std::string source;
    std::string error;
    if (!maker::ReadSource(sourcePath, source, error)) return maker::Refuse("orv-msgc", error);
    msgc::Source parsed;
    msgc::SourceError fault;
    if (!msgc::ParseSource(source, parsed, fault, encoding) ||
        (stepCatalogue && !msgc::CheckStepCatalogue(parsed, fault)))
        return maker::RefuseLine(sourcePath, fault.line, fault.message);
    spec.texts = std::move(parsed.texts);
    if (!formatsPath.empty()) {
        std::string formats;
        if (!maker::ReadSource(formatsPath, formats, error)) return maker::Refuse("orv-msgc", error);
        spec.formats = msgc::ParseFormats(formats);
    }
    if (!maker::WriteOutput(outPath, msgc::BuildCatalogue(spec), error)) return maker::Refuse("orv-msgc", error);
    return 0;
}
