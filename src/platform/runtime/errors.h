// The last-error value in Windows numbering and the system's error texts.
#pragma once

#include <cstdint>
#include <string>

namespace rt {

constexpr uint32_t ERROR_SUCCESS = 0;
constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr uint32_t ERROR_PATH_NOT_FOUND = 3;
constexpr uint32_t ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr uint32_t ERROR_ACCESS_DENIED = 5;
constexpr uint32_t ERROR_INVALID_HANDLE = 6;
constexpr uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr uint32_t ERROR_INVALID_DATA = 13;
constexpr uint32_t ERROR_WRITE_PROTECT = 19;
constexpr uint32_t ERROR_SHARING_VIOLATION = 32;
constexpr uint32_t ERROR_LOCK_VIOLATION = 33;
constexpr uint32_t ERROR_FILE_EXISTS = 80;
constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
constexpr uint32_t ERROR_DISK_FULL = 112;

uint32_t GetLastError();
void SetLastError(uint32_t code);
// Windows number for an errno value (unknown ones give a generic failure).
uint32_t WinErrorFromErrno(int err);
// Sets the last error from an errno value.
void SetLastErrorFromErrno(int err);

// FormatMessageA with FORMAT_MESSAGE_FROM_SYSTEM: the system's text for a code, ending in
// "\r\n" as the system's texts do; a generic text for codes without one of their own.
std::string SystemErrorText(uint32_t code);
// The same without its line break, for a caption or one line of a box.
std::string SystemErrorLine(uint32_t code);

}  // namespace rt
