// orv-msgc [--key K] [--header-key H] [--modulus M] [--version MAJOR.MINOR] [--stamp UNIX]
//          [--formats F] [--cp1252] SOURCE OUT.MSG
// The source: "#N" alone on a line starts message N; a text line beginning with '\' takes
// the escapes \\ \# \r \xHH; the source is UTF-8 unless --cp1252 is given.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/msgc/msgc_writer.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: orv-msgc [--key K] [--header-key H] [--modulus M] [--version MAJOR.MINOR]\n"
                         "                [--stamp UNIX] [--formats F] [--cp1252] SOURCE OUT.MSG\n"
                         "SOURCE: a line \"#N\" starts message N (ascending); the lines after it are its text.\n"
                         "A text line that begins with '\\' is escaped: \\\\ \\# \\r \\xHH give a backslash,\n"
                         "'#', CR and any byte (so a text may hold \"#5\", end in CR, or carry any byte).\n"
                         "The source is UTF-8, converted to cp1252; --cp1252 takes its bytes as they are.\n");
    return 2;
}

bool ReadWhole(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    bytes = out.str();
    return true;
}

bool ParseNumber(const char* text, long long low, long long high, long long& value) {
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
    msgc::CatalogueSpec spec;
    bool headerKeyGiven = false;
    std::string formatsPath;
    msgc::SourceEncoding encoding = msgc::SourceEncoding::Utf8;
    std::string sourcePath;
    std::string outPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        long long value = 0;
        if (arg == "--key" && hasValue) {
            if (!ParseNumber(argv[++i], 0, INT32_MAX, value)) return Usage();
            spec.key = static_cast<int32_t>(value);
        } else if (arg == "--header-key" && hasValue) {
            if (!ParseNumber(argv[++i], 0, INT32_MAX, value)) return Usage();
            spec.headerKey = static_cast<int32_t>(value);
            headerKeyGiven = true;
        } else if (arg == "--modulus" && hasValue) {
            if (!ParseNumber(argv[++i], 0, 65535, value)) return Usage();
            spec.modulus = static_cast<uint32_t>(value);
        } else if (arg == "--stamp" && hasValue) {
            if (!ParseNumber(argv[++i], 0, UINT32_MAX, value)) return Usage();
            spec.stamp = static_cast<uint32_t>(value);
        } else if (arg == "--version" && hasValue) {
            const std::string version = argv[++i];
            const size_t dot = version.find('.');
            long long major = 0;
            long long minor = 0;
            if (dot == std::string::npos || !ParseNumber(version.substr(0, dot).c_str(), 0, 255, major) ||
                !ParseNumber(version.substr(dot + 1).c_str(), 0, 255, minor))
                return Usage();
            spec.major = static_cast<uint8_t>(major);
            spec.minor = static_cast<uint8_t>(minor);
        } else if (arg == "--cp1252") {
            encoding = msgc::SourceEncoding::Cp1252;
        } else if (arg == "--formats" && hasValue) {
            formatsPath = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage();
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

    std::string source;
    if (!ReadWhole(sourcePath, source)) {
        std::fprintf(stderr, "orv-msgc: cannot read %s\n", sourcePath.c_str());
        return 1;
    }
    std::string error;
    if (!msgc::ParseSource(source, spec.texts, error, encoding)) {
        std::fprintf(stderr, "orv-msgc: %s: %s\n", sourcePath.c_str(), error.c_str());
        return 1;
    }
    if (!formatsPath.empty()) {
        std::string formats;
        if (!ReadWhole(formatsPath, formats)) {
            std::fprintf(stderr, "orv-msgc: cannot read %s\n", formatsPath.c_str());
            return 1;
        }
        spec.formats = msgc::ParseFormats(formats);
    }
    if (!msgc::WriteFileBytes(outPath, msgc::BuildCatalogue(spec), error)) {
        std::fprintf(stderr, "orv-msgc: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
