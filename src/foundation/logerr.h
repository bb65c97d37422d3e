// A text file of delimited lines that knows where every line starts: the line reader of the
// INI files and the product table, and the trace log (each line written and flushed at once).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/bfile.h"
#include "foundation/tarray.h"

class TLogerr : public TBFile {
public:
    // Read length every ReadLine starts from; IndexLines raises it for longer lines.
    static constexpr unsigned DefaultMaxLine = 1024;

    char Delimiter = 0;
    unsigned MaxLine = 0;
    // Number (from 1) of the line the next sequential ReadLine reads.
    unsigned CurrentLine = 0;
    // Offset of each line's start: entry k belongs to line k + 1. Line 1 starts behind a
    // UTF-8 byte-order mark, which is no part of the text.
    TArray<long> LineStarts{10};
    // The file begins with a UTF-16 mark: it gives no lines, and a reader that reports its file
    // says why with Utf16Reason.
    bool Utf16 = false;
    // What a box about such a file says of it.
    static constexpr const char* Utf16Reason =
        "UTF-16 text, which the program cannot read: save the file as ANSI (Windows-1252)";
    // "PATH:1: " and the reason.
    static std::string Utf16Note(std::string_view path);

    // Unopened: every read and write does nothing until Open.
    TLogerr();
    TLogerr(std::string_view path, int mode, char delimiter = '\n');

    int Open(std::string_view path, int mode, char delimiter = '\n');
    // With a non-empty folder the path is the name within it.
    int Open(std::string_view path, std::string_view folder, int mode, char delimiter);
    void IndexLines(char delimiter);
    // Reads line n (n > 0) or line CurrentLine (n = 0) without its delimiter into a buffer of
    // MaxLine bytes; 1 on success, 0 past the last line or without a stream.
    int ReadLine(char* buffer, unsigned n);
    // The same into a string, which needs no sizing by the caller.
    int ReadLine(std::string& line, unsigned n);
    // Number of the line the last ReadLine read.
    unsigned LastLineRead() const { return CurrentLine - 1; }
    int SeekLine(unsigned n);
    // Appends one line (a delimiter inside becomes a blank) and flushes it; 1 when the flush
    // succeeded.
    int Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int WriteLine(std::string_view text);
    // Replaces every from by to in place; returns to.
    static char ReplaceChar(char* text, char from, char to);
};
