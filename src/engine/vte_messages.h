// Numbers of the texts in the engine's message catalogue.
#pragma once

inline constexpr unsigned VTE_SCRIPT_MISSING = 1;
inline constexpr unsigned VTE_PICTURE_MISSING = 2;
// A file the scene names is not there: a tag catalogue, a context file.
inline constexpr unsigned VTE_FILE_NOT_FOUND = 3;
inline constexpr unsigned VTE_INVALID_OPCODE = 4;
inline constexpr unsigned VTE_DUPLICATE_ID = 5;
inline constexpr unsigned VTE_MISSING_ID = 6;
inline constexpr unsigned VTE_TOO_MANY = 7;
inline constexpr unsigned VTE_ERROR_CAPTION = 8;
inline constexpr unsigned VTE_CONTEXT_NOT_WRITTEN = 10;
inline constexpr unsigned VTE_CONTEXT_NOT_READ = 11;
