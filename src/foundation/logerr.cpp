// The line-indexed text file and trace log.
#include "foundation/logerr.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "foundation/format_text.h"
#include "platform/runtime/text.h"

TLogerr::TLogerr() = default;

TLogerr::TLogerr(std::string_view path, int mode, char delimiter) { Open(path, mode, delimiter); }

int TLogerr::Open(std::string_view path, int mode, char delimiter) {
    return Open(path, std::string_view(), mode, delimiter);
}

int TLogerr::Open(std::string_view path, std::string_view folder, int mode, char delimiter) {
    // The end position would be of no use, since IndexLines moves the stream to the first line
    // anyway.
    mode &= ~IOF_END;
    if (!folder.empty())
        NamedFile<ioBFile>::Open(path, folder, mode, IOF_SHARE_DEFAULT);
    else
        NamedFile<ioBFile>::Open(path, mode, IOF_SHARE_DEFAULT);
    // Back to the default for each file, because IndexLines only ever raises it.
    MaxLine = DefaultMaxLine;
    IndexLines(delimiter);
    return IsOpen;
}

// Records the offset where each line starts and makes MaxLine large enough for the longest. With
// '\n' as delimiter, "ab\ncd\n" gives the starts 0, 3 and 6; the last is the end of the file and
// reads as an empty line.
void TLogerr::IndexLines(char delimiter) {
    Delimiter = delimiter;
    CurrentLine = 1;
    Utf16 = false;
    LineStarts.Clear();
    if (!StreamOpen()) return;
    const bool atStart = Seek(0, SEEK_SET) != 0;
    Io->SwitchTo(ioBFile::OpRead);
    long first = 0;
    if (atStart) {
        char head[3];
        const size_t got = std::fread(head, 1, sizeof head, Io->Stream);
        const rt::TextFileStart start = rt::ExamineTextStart({head, got});
        Utf16 = start.utf16;
        first = static_cast<long>(start.markLength);
        std::fseek(Io->Stream, first, SEEK_SET);
        // Read as bytes, its text would give lines of halves of characters.
        if (Utf16) return;
        LineStarts.Insert(LineStarts.Base + LineStarts.Count, first, 1);
    }
    unsigned length = 0;
    int c;
    while ((c = std::getc(Io->Stream)) != EOF) {
        if (static_cast<char>(c) != delimiter) {
            ++length;
            continue;
        }
        const long next = std::ftell(Io->Stream);
        LineStarts.Insert(LineStarts.Base + LineStarts.Count, next < 0 ? 0 : next, 1);
        // MaxLine counts the terminating NUL, so a line of 300 bytes needs at least 301.
        if (length >= MaxLine) MaxLine = length + 1;
        length = 0;
    }
    // A long last line without a delimiter is measured too, so that it reads whole.
    if (length >= MaxLine) MaxLine = length + 1;
    Seek(first, SEEK_SET);
}

// With n = 0 reads on from the present position, otherwise goes to line n first. The buffer must
// hold MaxLine bytes.
int TLogerr::ReadLine(char* buffer, unsigned n) {
    if (!StreamOpen()) return 0;
    if (n == 0) {
        if (CurrentLine == 0 || CurrentLine > LineStarts.Count) return 0;
    } else if (!SeekLine(n)) {
        return 0;
    }
    // At the end of the file nothing may be stored, and the line must then come out empty.
    buffer[0] = '\0';
    const int read = TBFile::ReadLine(buffer, static_cast<int>(MaxLine), Delimiter);
    // A line that filled the buffer exactly takes its delimiter along, so that the delimiter
    // does not read as a line of its own and push the last line out of reach.
    if (read > 0 && static_cast<unsigned>(read) == MaxLine - 1 && buffer[read - 1] != '\0') {
        const int next = std::getc(Io->Stream);
        if (next != EOF && static_cast<char>(next) != Delimiter) std::ungetc(next, Io->Stream);
    }
    ++CurrentLine;
    return 1;
}

int TLogerr::ReadLine(std::string& line, unsigned n) {
    std::string buffer(static_cast<size_t>(MaxLine) + 1, '\0');
    const int result = ReadLine(buffer.data(), n);
    // Copied as a C string, so the line ends at its first zero byte.
    line = result ? std::string(buffer.c_str()) : std::string();
    return result;
}

// Lines count from 1 while the array counts from its Base, hence the shift.
int TLogerr::SeekLine(unsigned n) {
    if (!StreamOpen() || n == 0 || n > LineStarts.Count) return 0;
    CurrentLine = n;
    return Seek(LineStarts.At(static_cast<int>(n) - 1 + LineStarts.Base), SEEK_SET);
}

int TLogerr::Print(const char* format, ...) {
    std::string text;
    va_list args;
    va_start(args, format);
    const bool formatted = FormatText(text, format, args);
    va_end(args);
    return formatted ? WriteLine(text) : 0;
}

int TLogerr::WriteLine(std::string_view text) {
    if (!StreamOpen()) return 0;
    std::string line(text);
    // A delimiter inside the text would split it into two lines in the file but one in the index,
    // so "a\nb" is written as "a b".
    ReplaceChar(line.data(), Delimiter, ' ');
    Io->SwitchTo(ioBFile::OpWrite);
    // An appending stream writes at the end whatever the position says.
    if (Mode & IOF_APPEND) std::fseek(Io->Stream, 0, SEEK_END);
    const long start = std::ftell(Io->Stream);
    // The start is taken before anything is written, so the entry points at this line's first
    // byte.
    LineStarts.Insert(LineStarts.Base + LineStarts.Count, start < 0 ? 0 : start, 1);
    const int written = Write(line.data(), line.size(), 1);
    const int delimited = Write(&Delimiter, 1, 1);
    // Runs even after a failed write; the result is 1 only when both writes and the flush
    // succeeded.
    const int flushed = Flush();
    return written && delimited && flushed ? 1 : 0;
}

std::string TLogerr::Utf16Note(std::string_view path) { return std::string(path) + ":1: " + Utf16Reason; }

char TLogerr::ReplaceChar(char* text, char from, char to) {
    for (char* p = text; *p != '\0'; ++p)
        if (*p == from) *p = to;
    return to;
}
