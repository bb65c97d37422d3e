/*
 * Opens a Windows-form path as a stdio stream. ParseMode turns the mode string into open flags and
 * a plain stdio mode, OpenHostFile gives the descriptor, and the stream over it is either a text
 * stream or a binary one whose callbacks share a BinaryCookie. OpenStream closes the descriptor
 * itself if no stream could be built; for a binary stream, BinaryClose later closes it and frees
 * the cookie.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/runtime/errors.h"
#include "platform/runtime/files.h"
#include "platform/runtime/host_errors.h"
#include "platform/runtime/text_stream.h"

namespace rt {

namespace {

struct StreamMode {
    std::string plain;  // "r", "r+", "w", "w+", "a", "a+"
    int openFlags = 0;
    bool binary = false;
    bool append = false;
};

// After the kind, '+' and one of 'b' or 't' may follow once each in either order: "rb+" and "r+b"
// both give plain "r+", O_RDWR and binary. "rbt" is refused, and without a letter the stream is
// text. On false, parsed may be partly filled.
bool ParseMode(const char* mode, StreamMode& parsed) {
    if (!mode || !*mode) return false;
    char kind = mode[0];
    bool update = false;
    bool typed = false;
    for (const char* p = mode + 1; *p; ++p) {
        if (*p == '+' && !update) {
            update = true;
        } else if ((*p == 'b' || *p == 't') && !typed) {
            typed = true;
            parsed.binary = *p == 'b';
        } else {
            return false;
        }
    }
    int writeAccess = update ? O_RDWR : O_WRONLY;
    switch (kind) {
    case 'r': parsed.openFlags = update ? O_RDWR : O_RDONLY; break;
    case 'w': parsed.openFlags = writeAccess | O_CREAT | O_TRUNC; break;
    case 'a':
        parsed.openFlags = writeAccess | O_CREAT | O_APPEND;
        parsed.append = true;
        break;
    default: return false;
    }
    parsed.plain = std::string(1, kind) + (update ? "+" : "");
    return true;
}

// A binary stream whose transfers are the runtime's own: the fault hook sees them and a
// failure sets the last error, which stdio alone would leave as it was.
struct BinaryCookie {
    int fd = -1;
    bool append = false;
    // File position of the stream, starting at 0 and handed to each transfer.
    int64_t pos = 0;
};

ssize_t BinaryRead(void* cookie, char* out, size_t size) {
    BinaryCookie& c = *static_cast<BinaryCookie*>(cookie);
    const int64_t got = FileReadAt(c.fd, out, size, c.pos);
    if (got < 0) return -1;
    // Moves by what was really read, so a short read continues at the right place; 0 tells stdio
    // the file has ended.
    c.pos += got;
    return static_cast<ssize_t>(got);
}

ssize_t BinaryWrite(void* cookie, const char* data, size_t size) {
    BinaryCookie& c = *static_cast<BinaryCookie*>(cookie);
    return StreamWrite(c.fd, c.append, c.pos, data, size);
}

int BinarySeek(void* cookie, off64_t* offset, int whence) {
    BinaryCookie& c = *static_cast<BinaryCookie*>(cookie);
    const int64_t target = StreamSeekTarget(c.fd, c.pos, *offset, whence);
    if (target < 0) return -1;
    // Stored only for a valid target. stdio passes the displacement in through offset and expects
    // the new absolute position back in it.
    c.pos = target;
    *offset = target;
    return 0;
}

int BinaryClose(void* cookie) {
    BinaryCookie* c = static_cast<BinaryCookie*>(cookie);
    const int result = StreamClose(c->fd);
    // Freed even when StreamClose fails, since stdio does not use the cookie after the close
    // callback.
    delete c;
    return result;
}

FILE* OpenBinaryStream(int fd, const char* stdioMode, bool append) {
    auto* cookie = new BinaryCookie{fd, append, 0};
    FILE* stream = fopencookie(cookie, stdioMode, {BinaryRead, BinaryWrite, BinarySeek, BinaryClose});
    // Without a stream the close callback never runs, so the cookie is freed here while the
    // descriptor is left to OpenStream.
    if (stream == nullptr) delete cookie;
    return stream;
}

}  // namespace

FILE* OpenStream(std::string_view winPath, const char* mode) {
    StreamMode parsed;
    // Checked before anything is opened, so a bad mode cannot create or truncate a file.
    if (!ParseMode(mode, parsed)) {
        errno = EINVAL;
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // O_CLOEXEC keeps the descriptor out of programs started by exec.
    int fd = OpenHostFile(winPath, parsed.openFlags | O_CLOEXEC);
    if (fd < 0) return nullptr;
    FILE* stream = parsed.binary ? OpenBinaryStream(fd, parsed.plain.c_str(), parsed.append)
                                 : OpenTextStream(fd, parsed.plain.c_str(), parsed.append);
    if (!stream) {
        // Saved first, because close can overwrite the reason the stream failed.
        int err = errno;
        close(fd);
        SetLastErrorFromErrno(err);
        errno = err;
    }
    return stream;
}

}  // namespace rt
