// Markup of message texts: segments of colour, style and font, removed from the text.
#include <algorithm>
#include <cstring>

#include "foundation/messages.h"

namespace {

constexpr const char* ColourLetters = "rgukyw";
constexpr const char* StyleLetters = "olsi";
constexpr size_t FontNameLimit = 128;

struct OpenSegment {
    size_t index;
    unsigned start;
};

}  // namespace

int TMessages::Power(int base, int exponent) {
    int result = 1;
    for (int i = 0; i < exponent; ++i) result *= base;
    return result;
}

char* TMessages::ParseMarkup(char* text) {
    SegStarts.clear();
    SegLengths.clear();
    SegAttrs.clear();
    SegFonts.clear();
    if (text == nullptr || *text == '\0') return text;

    const unsigned defaultAttr = static_cast<unsigned>(DefaultStyle | DefaultColour);
    unsigned attr = defaultAttr;
    std::string font = DefaultFont;
    std::vector<OpenSegment> open;
    unsigned pos = 0;
    const size_t length = std::strlen(text);
    size_t out = 0;
    for (size_t in = 0; in < length;) {
        const char c = text[in];
        const char next = in + 1 < length ? text[in + 1] : '\0';
        const char* colour = next != '\0' ? std::strchr(ColourLetters, next) : nullptr;
        const char* style = next != '\0' ? std::strchr(StyleLetters, next) : nullptr;
        if (c != '%') {
            text[out++] = text[in++];
            ++pos;
        } else if (colour != nullptr) {
            attr = (attr & 0x0F) | static_cast<unsigned>((colour - ColourLetters + 1) * 16);
            in += 2;
        } else if (style != nullptr) {
            attr |= static_cast<unsigned>(Power(2, static_cast<int>(style - StyleLetters)));
            in += 2;
        } else if (next == '$' && in + 2 < length && text[in + 2] == '[') {
            const size_t nameStart = in + 3;
            const char* close = std::strchr(text + nameStart, ']');
            const size_t nameEnd = close != nullptr ? static_cast<size_t>(close - text) : length;
            font.assign(text + nameStart, std::min(nameEnd - nameStart, FontNameLimit));
            in = close != nullptr ? nameEnd + 1 : length;
        } else if (next == '[') {
            open.push_back({SegStarts.size(), pos});
            SegStarts.push_back(pos);
            SegLengths.push_back(0);
            SegAttrs.push_back(attr);
            SegFonts.push_back(font);
            in += 2;
        } else if (next == ']') {
            if (!open.empty()) {
                SegLengths[open.back().index] = pos - open.back().start;
                open.pop_back();
            }
            if (!open.empty()) {
                attr = SegAttrs[open.back().index];
                font = SegFonts[open.back().index];
            } else {
                attr = defaultAttr;
                font = DefaultFont;
            }
            in += 2;
        } else {
            text[out++] = text[in++];
            ++pos;
        }
    }
    text[out] = '\0';
    return text;
}

const char* TMessages::SegmentFont(unsigned position) const {
    for (size_t i = 0; i < SegStarts.size(); ++i)
        if (SegStarts[i] == position) return SegFonts[i].c_str();
    return nullptr;
}

int TMessages::SegmentColour(unsigned position) const {
    for (size_t i = 0; i < SegStarts.size(); ++i)
        if (SegStarts[i] == position) return static_cast<int>((SegAttrs[i] >> 4) & 0x0F);
    return 0;
}

int TMessages::SegmentStyle(unsigned position) const {
    for (size_t i = 0; i < SegStarts.size(); ++i)
        if (SegStarts[i] == position) return static_cast<int>(SegAttrs[i] & 0x0F);
    return 0;
}
