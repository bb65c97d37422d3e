/*
 * Reads sources, replaces output files and words failures for command-line tools, on top of the
 * runtime's file calls. The functions that touch files return false and build their message from
 * errno, so it has to be made before another call can change errno. WriteOutput goes through
 * WriteOutputs, which makes the folders first and then hands over all the files in one call.
 * Refuse, RefuseLine and ShowUsage print and return an exit code for the caller to pass on.
 */
#include "tools/common/maker_files.h"

#include <cctype>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/runtime/files.h"
#include "platform/runtime/paths.h"

namespace maker {
namespace {

// The runtime keeps errno for the callers that report the system's own words.
std::string Reason() { return std::strerror(errno); }

std::string CannotWrite(const std::string& path) { return "cannot write " + path + ": " + Reason(); }

}  // namespace

bool ReadSource(const std::string& path, std::string& bytes, std::string& error) {
    const int in = rt::FileOpen(path, rt::OF_READ);
    if (in < 0) {
        error = "cannot read " + path + ": " + Reason();
        return false;
    }
    // Cleared only once the file is open: a failed open leaves the caller's bytes alone, while a
    // failed read leaves the part read so far.
    bytes.clear();
    char buffer[65536];
    int64_t got = 0;
    while ((got = rt::FileRead(in, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(got));
    // The message comes before FileClose, which may change errno.
    if (got < 0) error = "cannot read " + path + ": " + Reason();
    rt::FileClose(in);
    return got == 0;
}

bool MakeOutputFolder(const std::string& output, std::string& error) {
    const rt::PathParts parts = rt::SplitPath(output);
    if (parts.name.empty() && parts.ext.empty()) {
        // No system call has failed here, so errno is set by hand to give CannotWrite a reason.
        errno = EISDIR;
        error = CannotWrite(output);
        return false;
    }
    const std::string folder = parts.drive + parts.dir;
    // An empty folder means a bare file name, for which there is nothing to make.
    if (folder.empty() || rt::MakeFolders(folder)) return true;
    error = CannotWrite(output);
    return false;
}

bool WriteOutputs(const std::vector<OutputFile>& files, std::string& error) {
    std::vector<rt::WholeFile> whole;
    for (const OutputFile& file : files) {
        if (!MakeOutputFolder(file.path, error)) return false;
        whole.push_back({file.path, file.bytes});
    }
    size_t failed = 0;
    if (rt::ReplaceFilesWhole(whole, ".part", failed)) return true;
    // whole was filled in the order of files, so the failed index fits both.
    error = CannotWrite(files[failed].path);
    return false;
}

bool WriteOutput(const std::string& path, std::string_view bytes, std::string& error) {
    return WriteOutputs({{path, bytes}}, error);
}

bool PutInPlace(const std::vector<rt::FileMove>& files, std::string& error) {
    size_t failed = 0;
    if (rt::PutFilesInPlace(files, failed)) return true;
    error = CannotWrite(files[failed].to);
    return false;
}

bool ParseInteger(const std::string& text, long long low, long long high, long long& value) {
    // strtoll alone would take leading blanks and a '+'.
    const size_t digits = !text.empty() && text.front() == '-' ? 1 : 0;
    // Turns away "" and "-", where no character is left to test, before text[digits] is read.
    if (digits >= text.size() || !std::isdigit(static_cast<unsigned char>(text[digits]))) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but doesn't clear it on success, so an old error would refuse
    // a good number.
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

std::string NumberFault(const std::string& word) {
    const std::string given = "\"" + word + "\"";
    long long ignored = 0;
    // Only a '+' before an otherwise readable number gets the hint: "+2" does, "+x" doesn't.
    if (word.size() > 1 && word.front() == '+' && ParseInteger(word.substr(1), INT64_MIN, INT64_MAX, ignored))
        return given + " is written with '+', which a number takes none of: write " + word.substr(1);
    return given + " is not a whole number";
}

bool StaysInside(const std::string& path) {
    const bool drive = path.size() >= 2 && path[1] == ':';
    // The empty test must come before front(). The ".." test looks at the whole text, so a name
    // such as "a..b" is refused too.
    return !path.empty() && path.front() != '/' && path.front() != '\\' && !drive &&
           path.find("..") == std::string::npos;
}

int Refuse(const char* maker, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", maker, message.c_str());
    return 1;
}

int RefuseLine(const std::string& source, int line, const std::string& message) {
    std::fprintf(stderr, "%s:%d: %s\n", source.c_str(), line, message.c_str());
    return 1;
}

bool AsksForHelp(int argc, char** argv) { return argc == 2 && std::strcmp(argv[1], "--help") == 0; }

int ShowUsage(const char* usage, bool asked) {
    std::fputs(usage, asked ? stdout : stderr);
    return asked ? 0 : 2;
}

}  // namespace maker
