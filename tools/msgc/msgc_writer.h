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

enum class SourceEncoding { Utf8, Cp1252 };

// Reads the source text: a line "#N" starts message N (ascending from 0, gaps become empty
// messages); the lines up to the next "#N" are its text, without the source's line break in
// front of that "#N". A text line that begins with '\' is escaped: after that first '\',
// "\\", "\#", "\r" and "\xHH" give a backslash, '#', CR and any byte, so a text may hold a
// line "#5", end in CR or carry bytes of no encoding. A UTF-8 source is converted to cp1252
// (bytes that are not UTF-8 are an error); a cp1252 source is taken byte for byte. False
// with "line N: ..." on bad input.
bool ParseSource(std::string_view source, std::vector<std::string>& texts, std::string& error,
                 SourceEncoding encoding = SourceEncoding::Utf8);

// One format per line.
std::vector<std::string> ParseFormats(std::string_view text);

// Writes the bytes to a host path; false with a message when it cannot.
bool WriteFileBytes(const std::string& hostPath, std::string_view bytes, std::string& error);

}  // namespace msgc
