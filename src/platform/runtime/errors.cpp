/*
 * Keeps a last-error value for each thread and translates Linux errno values into Windows error
 * numbers and then into text. A failing call usually enters through SetLastErrorFromErrno, which
 * maps the number with WinErrorFromErrno and stores it; GetLastError reads it back, and
 * SystemErrorText looks up its wording. Nothing here clears the value on its own, so it stays
 * until the thread sets another.
 */
#include "platform/runtime/errors.h"

#include <cerrno>
#include <cstdio>

namespace rt {

namespace {

// Windows keeps the last error per thread; so do we.
thread_local uint32_t lastError = ERROR_SUCCESS;

// Codes needed only in this file. WinErrorFromErrno returns all of them except
// ERROR_ALREADY_EXISTS, which only has a text.
constexpr uint32_t ERROR_NOT_SAME_DEVICE = 17;
constexpr uint32_t ERROR_GEN_FAILURE = 31;
constexpr uint32_t ERROR_BROKEN_PIPE = 109;
constexpr uint32_t ERROR_DIR_NOT_EMPTY = 145;
constexpr uint32_t ERROR_ALREADY_EXISTS = 183;
constexpr uint32_t ERROR_FILENAME_EXCED_RANGE = 206;
constexpr uint32_t ERROR_FILE_TOO_LARGE = 223;
constexpr uint32_t ERROR_CANT_RESOLVE_FILENAME = 1921;

struct ErrorText {
    uint32_t code;
    const char* text;
};

// Searched from the top by code, so the order does not matter. The texts carry no line break
// because SystemErrorText adds it. Each code WinErrorFromErrno returns has a row; a new mapping
// needs one too, or its text falls back to "Unknown error".
constexpr ErrorText ErrorTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {1, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command."},
    {ERROR_INVALID_DATA, "The data is invalid."},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive."},
    {ERROR_WRITE_PROTECT, "The media is write protected."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION, "The process cannot access the file because another process has locked a portion of the "
                           "file."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long."},
    {ERROR_FILE_TOO_LARGE, "The file size exceeds the limit allowed and cannot be saved."},
    {ERROR_CANT_RESOLVE_FILENAME, "The name of the file cannot be resolved by the system."},
};

}  // namespace

uint32_t GetLastError() { return lastError; }

void SetLastError(uint32_t code) { lastError = code; }

// Several errno values share one code, so the mapping cannot be reversed: EACCES, EPERM and EISDIR
// all give 5. Callers that need the exact cause must read errno. EWOULDBLOCK equals EAGAIN on
// Linux, so adding it as a case would not compile.
uint32_t WinErrorFromErrno(int err) {
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EAGAIN:
    case EDEADLK: return ERROR_LOCK_VIOLATION;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    default: return ERROR_GEN_FAILURE;
    }
}

void SetLastErrorFromErrno(int err) { lastError = WinErrorFromErrno(err); }

// Code 5 gives "Access is denied." and 1000, which has no row, gives "Unknown error (1000).", both
// followed by the line break.
std::string SystemErrorText(uint32_t code) {
    for (const ErrorText& entry : ErrorTexts) {
        if (entry.code == code) return std::string(entry.text) + "\r\n";
    }
    // The longest result, with a ten-digit code, takes 29 characters and fits.
    char generic[64];
    std::snprintf(generic, sizeof generic, "Unknown error (%u).\r\n", static_cast<unsigned>(code));
    return generic;
}

std::string SystemErrorLine(uint32_t code) {
    std::string text = SystemErrorText(code);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace rt
