// The makers' file handling: every failure names the path and the system's reason, and an
// output is either written whole or not at all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace maker {

// The whole file; false with "cannot read PATH: reason".
bool ReadSource(const std::string& path, std::string& bytes, std::string& error);

// The folder an output goes to, made with every missing parent; false with "cannot write
// OUTPUT: reason", the same words as a failed write.
bool MakeOutputFolder(const std::string& output, std::string& error);

// Makes the output's folders, writes the bytes to a temporary file beside it, syncs it and
// renames it over the output, so a reader never sees half a file and a failure leaves nothing
// behind.
// False with "cannot write PATH: reason".
bool WriteOutput(const std::string& path, std::string_view bytes, std::string& error);

struct OutputFile {
    std::string path;
    std::string_view bytes;
};
// The outputs of one run, put in place together: every temporary file is written and synced
// before the first takes its name, and a failure at any step leaves every output as it was.
bool WriteOutputs(const std::vector<OutputFile>& files, std::string& error);

// A finished temporary file and the output it becomes; an empty `from` makes the output go.
struct Replacement {
    std::string from;
    std::string to;
};
// Renames every temporary file over its output, all or none: each old output is kept under
// OUTPUT.old until every rename and the sync of the folders have succeeded, and is put back
// when one fails (an output that did not exist before is removed again). The temporary
// files are gone afterwards either way. False with "cannot write OUTPUT: reason".
bool PutInPlace(const std::vector<Replacement>& files, std::string& error);

// A decimal number from low to high written as digits, with '-' before them for a negative
// one; false for anything else (" 5", "+5", "5x", "").
bool ParseInteger(const std::string& text, long long low, long long high, long long& value);

// Whether a path named in a description stays inside the output folder: relative, no "..".
bool StaysInside(const std::string& path);

// The exit code 1, after "MAKER: message" on standard error.
int Refuse(const char* maker, const std::string& message);

// The exit code 1, after "SOURCE:LINE: message" on standard error.
int RefuseLine(const std::string& source, int line, const std::string& message);

// First line (from 1) holding bytes that are not UTF-8, or 0 when the text is UTF-8.
int FirstNonUtf8Line(std::string_view text);

// Drops a UTF-8 byte-order mark at the very start of a source, which editors on Windows
// write; true when there was one.
bool DropByteOrderMark(std::string& text);

// A source read as UTF-8 text: the byte-order mark at its start dropped. The first line
// (from 1) that is not UTF-8 or holds U+FEFF anywhere else, with the reason; 0 when none does.
int PrepareUtf8Source(std::string& text, std::string& reason);

// A UTF-8 text in Windows-1252, the program's character set; false with the reason naming
// the first character that set has no byte for.
bool ToCp1252(std::string_view utf8, std::string& cp1252, std::string& reason);

// First line (from 1) of a UTF-8 text holding a character that Windows-1252, the program's
// character set, has no byte for, with the reason naming it; 0 when every character has one.
int FirstLineOutsideCp1252(std::string_view utf8, std::string& reason);

}  // namespace maker
