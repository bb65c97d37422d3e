// Cutting a text into the pieces between separators.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Every piece before a c (empty ones too) and the piece after the last c unless it is
// empty: "a\n\nb\n" gives "a", "", "b".
inline std::vector<std::string> SplitPieces(std::string_view text, char c) {
    std::vector<std::string> pieces;
    for (size_t cut; (cut = text.find(c)) != std::string_view::npos; text.remove_prefix(cut + 1))
        pieces.emplace_back(text.substr(0, cut));
    if (!text.empty()) pieces.emplace_back(text);
    return pieces;
}

// The same cut at LF, each line without the CR of a CR LF line end.
inline std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines = SplitPieces(text, '\n');
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    return lines;
}

}  // namespace rt
