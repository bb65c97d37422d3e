// How the makers read a source's text: UTF-8, as whatever editor saved it, checked before a
// line of it is parsed, so that a refusal names the real cause on the first line at fault.
#pragma once

#include <string>
#include <string_view>

namespace maker {

// First line (from 1) holding bytes that are not UTF-8, or 0 when the text is UTF-8.
int FirstNonUtf8Line(std::string_view text);

// Drops a UTF-8 byte-order mark at the very start of a source, which editors on Windows
// write; true when there was one.
bool DropByteOrderMark(std::string& text);

// Why a source saved as UTF-16 cannot be read, naming what shows it (a UTF-16 byte-order mark
// at its start, or NUL bytes every other byte) and what to do; empty for any other text.
std::string Utf16Reason(std::string_view text);

// A source read as UTF-8 text: the one byte-order mark at its start dropped. The first line
// (from 1) at fault, with the reason, or 0 when none is: a UTF-16 file (line 1), a line
// ended by a carriage return alone (old Mac line ends), bytes that are not UTF-8, or U+FEFF
// anywhere but at the very start (a second mark there included). Call it once, on the
// source as it was read.
int PrepareUtf8Source(std::string& text, std::string& reason);

// A UTF-8 text in Windows-1252, the program's character set; false with the reason naming
// the first character that set has no byte for.
bool ToCp1252(std::string_view utf8, std::string& cp1252, std::string& reason);

// First line (from 1) of a UTF-8 text holding a character that Windows-1252, the program's
// character set, has no byte for, with the reason naming it; 0 when every character has one.
int FirstLineOutsideCp1252(std::string_view utf8, std::string& reason);

}  // namespace maker
