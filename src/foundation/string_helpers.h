// Splitting texts into field lists, picking single fields, hexadecimal conversion.
// Field lists hold new[] copies that belong to the list's user (FreeFieldTexts releases them).
#pragma once

#include <cstddef>
#include <string_view>

template <class T>
class TArray;

// Longest field that GetField and the helpers built on it return.
inline constexpr std::size_t MaxFieldLength = 127;

// Empties the list, then cuts the text at every c: each piece before a c is appended (empty
// ones too); the piece after the last c only when it is not empty. Returns the count.
unsigned SplitChar(TArray<char*>& list, const char* text, char c);
// The same with a separator text; an empty separator leaves the list empty.
unsigned SplitString(TArray<char*>& list, const char* text, const char* separator);
// Appends every non-empty field between separators, each cut to MaxFieldLength.
unsigned SplitFields(TArray<char*>& list, const char* text, char c);
// Appends GetField(text, 1, c, ']'), GetField(text, 2, c, ']') ... up to the first empty one.
unsigned SplitBracketFields(TArray<char*>& list, const char* text, char c);
// A new[] copy of the text with its terminator.
char* CopyText(std::string_view text);
// Appends a copy of the text; false (copy freed) when the list refuses it.
bool AppendCopy(TArray<char*>& list, std::string_view text);
// Frees the texts of a field list and empties it.
void FreeFieldTexts(TArray<char*>& list);

// Position just behind the n-th c (0 for n = 0); -1 when there are fewer.
int FindSeparator(const char* text, int n, char c);
// The text from behind the n-th c up to the first t or the end, cut to MaxFieldLength; the
// empty text when there are fewer than n separators. The result lives in one buffer shared
// by all calls and stays valid until the next call.
const char* GetField(const char* text, int n, char c, char t);

// base to the power e in unsigned 32-bit arithmetic (wrapping); e = 0 gives 1.
int IntPower(int base, unsigned e);
// Hexadecimal value of the first count characters (0 = all), after an optional "0x"/"0X"
// when the text is longer than 2; a text shorter than count reads as if padded with zero
// digits on the right; any other character gives 0.
int HexToInt(const char* text, unsigned count);
