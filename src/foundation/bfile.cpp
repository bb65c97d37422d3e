// The buffered stream: mode words, direction switches, delimited lines and error texts.
#include "foundation/bfile.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "platform/runtime/errors.h"
#include "platform/runtime/files.h"
#include "platform/runtime/paths.h"

namespace {

// Runtime open mode for the read, write, append, truncate and keep bits of a mode word.
struct StreamMode {
    const char* base = nullptr;  // null: no runtime mode, the open fails
    bool createWhenMissing = false;
    bool deleteFirst = false;
};

StreamMode StreamModeFor(int mode) {
    // The binary and end bits are masked out here, since Open handles them itself. A combination
    // not listed gives no mode.
    switch (mode & (IOF_READ | IOF_WRITE | IOF_APPEND | IOF_TRUNC | IOF_KEEP)) {
    case 0x01:
    case 0x09:
    case 0x21:
    case 0x29: return {"r"};
    case 0x02:
    case 0x12:
    case 0x32: return {"w"};
    // "r+" fails on a missing file and "w+" would empty an existing one, so a missing file is
    // created first and then opened with "r+".
    case 0x03: return {"r+", true};
    case 0x22:
    case 0x23: return {"r+"};
    case 0x13:
    case 0x33: return {"w+"};
    case 0x0a:
    case 0x2a: return {"a"};
    case 0x0b:
    case 0x2b: return {"a+"};
    case 0x1a:
    case 0x3a: return {"a", false, true};
    case 0x1b:
    case 0x3b: return {"a+", false, true};
    default: return {};
    }
}

}  // namespace

ioBFile::~ioBFile() { Close(); }

void ioBFile::Enter() {
    // The hook gets 1 when a stream is open at the time of the call and 0 when not.
    if (Hook) Hook(Stream != nullptr ? 1 : 0, *this);
}

bool ioBFile::Open(std::string_view path, int mode) {
    Enter();
    // A stream still open from an earlier call is closed first, so one object holds at most one
    // file.
    Close();
    LastOp = OpNone;
    ErrorNo = 0;
    ErrorMsg.clear();
    const StreamMode sm = StreamModeFor(mode);
    if (sm.base == nullptr) {
        // Both error places are set, so that a caller finds the cause in errno or in the
        // platform's last error.
        errno = EINVAL;
        rt::SetLastErrorFromErrno(EINVAL);
        return false;
    }
    if (sm.deleteFirst) rt::FileDelete(path);
    if (sm.createWhenMissing && !rt::PathExists(path)) {
        if (FILE* created = rt::OpenStream(path, "w")) std::fclose(created);
    }
    const std::string runtimeMode = std::string(sm.base) + ((mode & IOF_BINARY) ? "b" : "t");
    Stream = rt::OpenStream(path, runtimeMode.c_str());
    if (Stream != nullptr && (mode & IOF_END)) std::fseek(Stream, 0, SEEK_END);
    return Stream != nullptr;
}

int ioBFile::Close() {
    Enter();
    if (Stream == nullptr) return 0;
    const int result = std::fclose(Stream);
    // The pointer is dropped even when fclose fails, because a stream must not be used after that
    // call. The result is 1 only for a stream that was open and closed without error.
    Stream = nullptr;
    return result == 0 ? 1 : 0;
}

const char* ioBFile::ErrorText() {
    // errno is saved before Enter, because the hook could change it.
    const int err = errno;
    Enter();
    ErrorNo = Stream != nullptr ? err : EBADF;
    ErrorMsg.clear();
    if (Stream != nullptr && !std::ferror(Stream)) return "";
    return std::strerror(ErrorNo);
}

const char* ioBFile::ErrorText(const char* format, ...) {
    if (format == nullptr || *format == '\0') return ErrorText();
    const int err = errno;
    Enter();
    ErrorNo = Stream != nullptr ? err : EBADF;
    // The caller's part is bounded to 1024 characters.
    char text[1025];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The result points into ErrorMsg and holds only until that string changes, for example at the
    // next Open.
    ErrorMsg = std::string(text) + " : " + std::strerror(ErrorNo) + "\n";
    return ErrorMsg.c_str();
}

void ioBFile::SwitchTo(int op) {
    // The C library requires a positioning call between reading and writing on one stream; moving
    // by 0 meets that and keeps the place.
    if (Stream != nullptr && LastOp != OpNone && LastOp != op) std::fseek(Stream, 0, SEEK_CUR);
    LastOp = op;
}

char* ioBFile::ReadLine(char* buffer, int length, char delimiter) {
    Enter();
    SwitchTo(OpRead);
    if (Stream == nullptr || std::feof(Stream) || buffer == nullptr || length < 1) return nullptr;
    int stored = 0;
    // One place is kept for the closing zero: a length of 5 stores at most 4 characters. The
    // delimiter is stored too.
    while (stored < length - 1) {
        const int c = std::getc(Stream);
        // A byte 0xFF ends the read as the end of the file does.
        if (c == EOF || c == 0xFF) break;
        buffer[stored++] = static_cast<char>(c);
        if (static_cast<char>(c) == delimiter) break;
    }
    // After a file "A\n" has given its line, the next call returns an empty string, and only the
    // one after that returns null, because the end is noticed by reading past it.
    buffer[stored] = '\0';
    return buffer;
}
