#include "foundation/file_replace.h"

#include <string>

#include "foundation/bfile.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/files.h"

bool ReplaceFileWith(std::string_view path, std::string_view bytes) {
    const uint32_t attributes = rt::GetFileAttributes(path);
    if (attributes != rt::INVALID_FILE_ATTRIBUTES && (attributes & rt::FILE_ATTRIBUTE_READONLY)) {
        rt::SetLastError(rt::ERROR_ACCESS_DENIED);
        return false;
    }
    const std::string temporary = std::string(path) + ".new";
    bool written = false;
    uint32_t error = rt::ERROR_SUCCESS;
    {
        TBFile file(temporary, IOF_WRITE | IOF_TRUNC | IOF_BINARY);
        written = file.IsOpen && (bytes.empty() || file.Write(bytes.data(), bytes.size(), 1) == 1) && file.Close() == 1;
        // Taken before the file object's own close can set another.
        if (!written) error = rt::GetLastError();
    }
    // The folder is synced too: a rename the disk has not recorded comes back as the old file.
    if (written && rt::FileReplace(temporary, path)) return rt::FolderSyncOf(path);
    if (written) error = rt::GetLastError();
    // Removing the temporary file must not hide why the write failed.
    rt::FileDelete(temporary);
    rt::SetLastError(error);
    return false;
}
