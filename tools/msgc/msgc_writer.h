// The catalogue writer: builds ".MSG" and ".CNV" files from texts, in the layout the
// program reads (header, offset table, scrambled records with check sums, format chunk).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/numeric_key.h"

namespace msgc {

struct CatalogueSpec {
    // cp1252 texts, message 0 first.
    std::vector<std::string> texts;
    // Texts are written in the form the key unscrambles; 0 writes them plain.
    int32_t key = NumericKey;
    // Stored in the header; the argument-format chunk is scrambled with it.
    int32_t headerKey = NumericKey;
    // Check-sum modulus; 0 writes zero check sums.
    uint32_t modulus = NumericKey;
    uint8_t major = 1;
    uint8_t minor = 0;
    uint32_t stamp = 0;
    // One format per message; none writes no chunk.
    std::optional<std::vector<std::string>> formats;
};

// The file's bytes.
std::string BuildCatalogue(const CatalogueSpec& spec);

// The stamp a COMMON catalogue gets when none is given: noon UTC on the 15th of the month
// and year the program accepts, a time that lies in that month in every time zone.
uint32_t CommonStamp();

// Whether an output is a COMMON catalogue: its file name without the extension is COMMON,
// in any case, as the program finds it.
bool IsCommonCatalogue(std::string_view outPath);

enum class SourceEncoding { Utf8, Cp1252 };

// A message source read into texts, with where each message starts in it.
struct Source {
    std::vector<std::string> texts;  // cp1252, message 0 first
    std::vector<int> lines;          // line (from 1) of each message's "#N"; 0 for a gap
    // Per message, the offset in its text at which each of its source lines begins.
    std::vector<std::vector<size_t>> lineStarts;
};

// A refused source: the line (from 1) at fault and what is wrong with it.
struct SourceError {
    int line = 0;
    std::string message;
};

// Reads the source text (a byte-order mark at its start is skipped, a CR LF line break is
// read as LF): a line "#N" starts message N (ascending from 0, gaps become empty
// messages; blanks may follow the number); the lines up to the next "#N" are its text,
// without the source's line break in front of that "#N". A line beginning with "##" is text
// (an explanation); any other line beginning with '#' is refused, so a mistyped message start
// never joins the message before it. Every '\' in a text begins an escape: "\\", "\#", "\r"
// and "\xHH" give a backslash, '#', CR and any byte; any other is refused. A UTF-8 source is
// read as every maker reads one (maker::PrepareUtf8Source: bytes that are not UTF-8 are an
// error, and so is U+FEFF past the start) and converted to cp1252 (characters cp1252 has not
// are an error); a cp1252 source is taken byte for byte. A text
// holds no NUL byte, and its codes read as they stand (MarkupFault). Message numbers go up
// to 1000000.
bool ParseSource(std::string_view source, Source& out, SourceError& error,
                 SourceEncoding encoding = SourceEncoding::Utf8);

// One format per line.
std::vector<std::string> ParseFormats(std::string_view text);

}  // namespace msgc
