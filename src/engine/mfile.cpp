/*
 * Moves the script cursor, working out the target in 64 bits and checking it against the buffer
 * before the cursor changes.
 */
#include "engine/mfile.h"

TMFile::~TMFile() = default;

int TMFile::Seek(int32_t offset, int whence) {
    if (Buffer == nullptr) return 0;
    int64_t target;
    if (whence == 0) {
        target = offset;
    } else if (whence == 2) {
        target = int64_t(Size) - offset;
    } else {
        target = int64_t(Offset()) + offset;
    }
    if (target < 0 || target > Size) return 0;
    Cursor = Buffer.get() + target;
    return 1;
}
