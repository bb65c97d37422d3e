// The fixed tables of the compiled script format: command and keyword names and operand
// signatures, and the commands that take no object.
#pragma once

inline constexpr int CommandCount = 88;
inline constexpr int KeywordCount = 19;
inline constexpr int KeywordFirst = 1000;
inline constexpr int NoObjectOpCount = 28;
// Position of keyword k among the signatures: k - KeywordSignatureShift.
inline constexpr int KeywordSignatureShift = KeywordFirst - CommandCount;

extern const char* const CommandNames[CommandCount];
extern const char* const CommandSignatures[CommandCount];
extern const char* const KeywordNames[KeywordCount];
extern const char* const KeywordSignatures[KeywordCount];
extern const int NoObjectOpcodes[NoObjectOpCount];
