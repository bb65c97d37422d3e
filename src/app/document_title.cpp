/*
 * Decides whether a window title belongs to a document. Title, caption and file name are all
 * lowered first; the caption may then match anywhere, while the file name must stand as a whole
 * word.
 */
#include "app/document_title.h"

#include <cctype>
#include <string>

namespace {

// Letters, digits and the marks that join the parts of a file name; cp1252 letters too.
bool IsNameByte(char c) {
    // The ctype functions need a non-negative value, and the comparisons below would fail on a
    // signed char for bytes from 0x80 up.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '_' || c == '-' || c == '.') return true;
    if (byte >= 0xC0) return byte != 0xD7 && byte != 0xF7;
    return byte == 0x8A || byte == 0x8C || byte == 0x8E || byte == 0x9A || byte == 0x9C || byte == 0x9E || byte == 0x9F;
}

bool HoldsWord(const std::string& text, const std::string& word) {
    // A rejected hit does not end the search: in "mygauges.pdf gauges.pdf" the first hit fails on
    // the "y" before it and the second is accepted.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const size_t end = at + word.size();
        if ((at == 0 || !IsNameByte(text[at - 1])) && (end == text.size() || !IsNameByte(text[end]))) return true;
    }
    return false;
}

}  // namespace

std::string LowerText(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool TitleShowsDocument(std::string_view title, std::string_view caption, std::string_view fileName) {
    const std::string lower = LowerText(title);
    if (!caption.empty() && lower.find(LowerText(caption)) != std::string::npos) return true;
    return !fileName.empty() && HoldsWord(lower, LowerText(fileName));
}
