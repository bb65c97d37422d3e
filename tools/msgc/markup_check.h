// The check of a message's codes, made as the program reads the message (foundation/
// messages_codes.h): first the inclusions, with the texts of the same catalogue put in,
// then the arguments and conversions, then the segments, colours, styles and fonts. A code
// that looks whole in the source can lose its ']' to an inclusion read before it, and one
// can form only once an included text stands beside the text around it.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace msgc {

// The offset in catalogue[message] of the first code the program would misread, with what
// is wrong; npos when every code is whole. An inclusion "%@[...]" and a conversion "%#[...]"
// hold "NAME n" or "n" and their ']'; "%#" always begins a conversion; a font "%$[" needs
// its ']' and a segment "%[" its "%]". No code may form across an included text and the text
// beside it, and no '%' may stand right before a text only the program knows (an argument,
// a conversion line, a message of another catalogue). An included message of this catalogue
// includes nothing itself, since the program puts inclusions in one level deep. A fault
// that an included text brings is placed at its inclusion.
size_t MarkupFault(std::span<const std::string> catalogue, size_t message, std::string& reason);

}  // namespace msgc
