// The check of a message's codes, made in the order the program reads them: inclusions
// first, then arguments and conversions, then segments, colours, styles and fonts. A code
// that looks closed in the source can lose its ']' to an inclusion expanded before it.
#pragma once

#include <string>
#include <string_view>

namespace msgc {

// The offset in the text of the first code the program would misread, with what is wrong;
// npos when every code is whole. An inclusion "%@[...]" and a conversion "%#[...]" hold
// "NAME n" or "n" and their ']'; "%#" always begins a conversion; a font "%$[" needs its ']'
// and a segment "%[" its "%]" in the text the inclusions and conversions leave.
size_t MarkupFault(std::string_view text, std::string& reason);

}  // namespace msgc
