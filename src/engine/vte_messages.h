// Numbers of the texts in the engine's message catalogue.
#pragma once

inline constexpr unsigned VteScriptMissing = 1;
inline constexpr unsigned VtePictureMissing = 2;
// A file the scene names is not there: a tag catalogue, a context file.
inline constexpr unsigned VteFileNotFound = 3;
inline constexpr unsigned VteInvalidOpcode = 4;
inline constexpr unsigned VteDuplicateId = 5;
inline constexpr unsigned VteMissingId = 6;
inline constexpr unsigned VteTooMany = 7;
inline constexpr unsigned VteErrorCaption = 8;
inline constexpr unsigned VteContextNotWritten = 10;
inline constexpr unsigned VteContextNotRead = 11;
