// Text-mode streams of the runtime (used by OpenStream only).
#pragma once

#include <cstdio>

namespace rt {

// Wraps an open descriptor in a text stream: a CR before LF is absorbed on reading,
// writes are unchanged, positions are byte offsets. The stream owns the descriptor.
// stdioMode is the plain mode ("r", "r+", "w", "w+", "a", "a+"); null on failure.
FILE* OpenTextStream(int fd, const char* stdioMode, bool append);

}  // namespace rt
