// Stored texts are cp1252 bytes; widgets speak UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

// Every byte becomes one character (undefined cp1252 bytes map to the C1 controls).
std::string Cp1252ToUtf8(std::string_view cp1252);
// Characters without a cp1252 byte become '?'.
std::string Utf8ToCp1252(std::string_view utf8);

// The mark an editor may write at the very start of a UTF-8 text file.
inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// What the first bytes of a text file tell of it: how long a UTF-8 mark there is (0 when
// none), or that a UTF-16 mark begins it, whose text no reader of cp1252 bytes can read.
struct TextFileStart {
    size_t markLength = 0;
    bool utf16 = false;
};
// From the file's first three bytes, or all of a shorter file.
TextFileStart ExamineTextStart(std::string_view head);

}  // namespace rt
