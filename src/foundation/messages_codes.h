// The codes of a message text and how the catalogue reads each of them, in the order it
// reads them: inclusions (Fetch), then arguments and conversions (Get), then segments,
// colours, styles and fonts (ParseMarkup). The catalogue writer checks its sources with the
// same readings, so a text it accepts is read as it was checked.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view InclusionCode = "%@[";

// What follows "%@[" or "%#[", read as "%s %d": a name up to the first blank (a ']'
// included) and a number; when that pair cannot be read, a number alone.
struct MessageReference {
    bool HasName = false;
    bool HasNumber = false;
    std::string Name;
    int Number = 0;
    // Where the reading stopped: just after the number, or 0 when none was read.
    size_t End = 0;
};
MessageReference ReadMessageReference(std::string_view afterCode);

// A raw message text cut as Fetch reads it: runs of its own text and inclusions. An
// inclusion runs from its "%@[" to just after the first ']' that follows it, or to the end
// of the text when none does (the rest is then dropped). The next inclusion is looked for
// right after the "%@[", so one that starts inside another's brackets is read as well, and
// only the own text after the last ']' read so far is kept.
struct FetchPiece {
    bool Inclusion = false;
    size_t Begin = 0;
    size_t End = 0;
    bool Closed = false;  // an inclusion's ']' was found
    MessageReference Reference;
};
std::vector<FetchPiece> CutForFetch(std::string_view raw);

// One code of a fetched text as Get reads it at text[at].
enum class FormatCodeKind {
    Text,        // one character, '%' included
    Argument,    // "%1" .. "%9", "%A" .. "%F" or "%a" .. "%f"
    Conversion,  // "%#" up to and with the first ']' after it, or to the end of the text
};
struct FormatCode {
    FormatCodeKind Kind = FormatCodeKind::Text;
    size_t Length = 1;
    int Argument = 0;  // 1 .. 15
};
FormatCode ReadFormatCode(std::string_view text, size_t at);

// One code of a formatted text as ParseMarkup reads it at text[at].
enum class MarkupCodeKind {
    Text,  // one character: not '%', or a '%' that begins no code
    Colour,
    Style,
    Font,  // "%$[" up to and with the next ']', or to the end of the text
    SegmentOpen,
    SegmentClose,
};
struct MarkupCode {
    MarkupCodeKind Kind = MarkupCodeKind::Text;
    size_t Length = 1;
    unsigned Colour = 0;        // 1 red, 2 green, 3 blue, 4 black, 5 yellow, 6 white
    unsigned Style = 0;         // bit 1 bold, 2 underline, 4 strike-out, 8 italic
    std::string_view FontName;  // its first 128 characters count
    bool Closed = false;        // a font's ']' was found
};
MarkupCode ReadMarkupCode(std::string_view text, size_t at);
