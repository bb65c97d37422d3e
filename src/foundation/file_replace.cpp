/*
 * Refuses a read-only target, then hands path and bytes to the runtime as a batch of one.
 */
#include "foundation/file_replace.h"

#include <string>

#include "platform/runtime/errors.h"
#include "platform/runtime/file_replace.h"
#include "platform/runtime/files.h"

bool ReplaceFileWith(std::string_view path, std::string_view bytes) {
    const uint32_t attributes = rt::GetFileAttributes(path);
    // A path whose attributes cannot be read is not refused here.
    if (attributes != rt::INVALID_FILE_ATTRIBUTES && (attributes & rt::FILE_ATTRIBUTE_READONLY)) {
        rt::SetLastError(rt::ERROR_ACCESS_DENIED);
        return false;
    }
    const rt::WholeFile file{std::string(path), bytes};
    size_t failed = 0;
    return rt::ReplaceFilesWhole({&file, 1}, ".new", failed);
}
