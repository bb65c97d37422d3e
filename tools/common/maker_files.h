// The makers' file handling: every failure names the path and the system's reason, and an
// output is either written whole or not at all. Paths go through the runtime's mapping, as
// the program's own do: '\' and '/' both separate folders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/file_replace.h"
#include "tools/common/source_text.h"

namespace maker {

// The whole file; false with "cannot read PATH: reason".
bool ReadSource(const std::string& path, std::string& bytes, std::string& error);

// The folder an output goes to, made with every missing parent; false with "cannot write
// OUTPUT: reason", the same words as a failed write.
bool MakeOutputFolder(const std::string& output, std::string& error);

// Makes the output's folders, writes the bytes to PATH.part beside it, syncs it and renames
// it over the output, so a reader never sees half a file and a failure leaves nothing behind.
// False with "cannot write PATH: reason".
bool WriteOutput(const std::string& path, std::string_view bytes, std::string& error);

struct OutputFile {
    std::string path;
    std::string_view bytes;
};
// The outputs of one run, put in place together: every temporary file is written and synced
// before the first takes its name, and a failure at any step leaves every output as it was.
bool WriteOutputs(const std::vector<OutputFile>& files, std::string& error);

// Finished temporary files put in place of their outputs all or none (rt::PutFilesInPlace);
// false with "cannot write OUTPUT: reason".
bool PutInPlace(const std::vector<rt::FileMove>& files, std::string& error);

// A decimal number from low to high written as digits, with '-' before them for a negative
// one; false for anything else (" 5", "+5", "5x", "").
bool ParseInteger(const std::string& text, long long low, long long high, long long& value);

// Why a word is no whole number as ParseInteger reads them, naming what was found:
// "\"+2\" is written with '+', which a number takes none of: write 2".
std::string NumberFault(const std::string& word);

// Whether a path named in a description stays inside the output folder: relative (no
// leading '/' or '\', no drive), no "..".
bool StaysInside(const std::string& path);

// The exit code 1, after "MAKER: message" on standard error.
int Refuse(const char* maker, const std::string& message);

// The exit code 1, after "SOURCE:LINE: message" on standard error.
int RefuseLine(const std::string& source, int line, const std::string& message);

// Whether the command line is the maker's name and --help alone.
bool AsksForHelp(int argc, char** argv);

// The usage: on standard output with exit code 0 when it was asked for, else on standard
// error with exit code 2.
int ShowUsage(const char* usage, bool asked);

}  // namespace maker
