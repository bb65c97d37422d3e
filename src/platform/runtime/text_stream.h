// Text-mode streams of the runtime (used by OpenStream only).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>

namespace rt {

// Wraps an open descriptor in a text stream: a CR before LF is absorbed on reading,
// writes are unchanged, positions are byte offsets. The stream owns the descriptor.
// stdioMode is the plain mode ("r", "r+", "w", "w+", "a", "a+"); null on failure.
FILE* OpenTextStream(int fd, const char* stdioMode, bool append);

// A stream's write through the runtime's own writes, so that the fault hook sees it and a
// failure sets the last error: at pos, or at the end when appending; pos follows the write.
// Returns what stdio expects of a write function (0 for a failure).
ssize_t StreamWrite(int fd, bool append, int64_t& pos, const char* data, size_t size);

// Where a stream's seek from pos lands; -1 (errno set) for another whence, a place before
// the start or a file whose size cannot be read.
int64_t StreamSeekTarget(int fd, int64_t pos, int64_t offset, int whence);

// Closes a stream's descriptor; an interrupted close still gives it up.
int StreamClose(int fd);

}  // namespace rt
