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

}  // namespace

FILE* OpenStream(std::string_view winPath, const char* mode) {
    StreamMode parsed;
    if (!ParseMode(mode, parsed)) {
        errno = EINVAL;
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int fd = OpenHostFile(winPath, parsed.openFlags | O_CLOEXEC);
    if (fd < 0) return nullptr;
    FILE* stream =
        parsed.binary ? fdopen(fd, parsed.plain.c_str()) : OpenTextStream(fd, parsed.plain.c_str(), parsed.append);
    if (!stream) {
        int err = errno;
        close(fd);
        SetLastErrorFromErrno(err);
        errno = err;
    }
    return stream;
}

}  // namespace rt
