// The context line every question carries in its step catalogue:
//   K[2100:200] BR2 PT10 LDE- F0 P0:[-]
// data version, right answer, points, script name, history F value, page, document name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr size_t ContextScriptNameMax = 20;
inline constexpr size_t ContextDocNameMax = 23;
inline constexpr int ContextLineValues = 8;
// The only data version the program plays.
inline constexpr uint32_t ContextDataVersion[2] = {0x2100, 0x0200};

struct ContextLine {
    uint32_t DataVersion[2] = {0, 0};
    int32_t RightAnswer = 0;
    int32_t Points = 0;
    std::string ScriptName = "-";  // "-" = no scene script
    int32_t HistoryF = 0;
    int32_t Page = 0;
    std::string DocName = "-";  // "-" = no document

    bool HasCurrentDataVersion() const {
        return DataVersion[0] == ContextDataVersion[0] && DataVersion[1] == ContextDataVersion[1];
    }
};

// A document name that names none: "-", or nothing at all.
inline bool NamesNoDocument(std::string_view docName) { return docName.empty() || docName == "-"; }

struct ContextLineResult {
    bool Empty = false;
    // Values read from the front of the line, 0..8; the fields after them keep their defaults.
    int ValuesRead = 0;
    ContextLine Fields;

    // An empty line is accepted and leaves every field at its default.
    bool Accepted() const { return Empty || ValuesRead == ContextLineValues; }
};

// Reads the eight values in order and stops at the first that is missing, malformed, out of
// range or too long (a script name over 20 characters, a document name over 23 or without
// its closing ']'). Text after the ']' is ignored; a NUL ends the line. Blanks between the parts are optional, as are several.
ContextLineResult ParseContextLine(std::string_view line);
