// Markup of message texts: segments of colour, style and font, removed from the text.
#include <string_view>

#include "foundation/messages.h"
#include "foundation/messages_codes.h"

namespace {

struct OpenSegment {
    size_t index;
    unsigned start;
};

}  // namespace

// An exponent of zero or less gives 1; overflow is not checked, so the caller must keep the result
// within int.
int TMessages::Power(int base, int exponent) {
    int result = 1;
    for (int i = 0; i < exponent; ++i) result *= base;
    return result;
}

// Strips the codes from text itself and fills four parallel Seg vectors in order of opening.
// Positions count the characters that remain: two characters, an opening, three characters and a
// closing give start 2 and length 3. A segment never closed keeps length 0.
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
    // The codes are taken out in place: what remains moves left, never past what is still to read.
    const std::string_view codes(text);
    size_t out = 0;
    for (size_t in = 0; in < codes.size();) {
        const MarkupCode code = ReadMarkupCode(codes, in);
        switch (code.Kind) {
        case MarkupCodeKind::Text:
            text[out++] = text[in];
            ++pos;
            break;
        // Replaces the colour and keeps the style bits: 0x21 with colour 5 becomes 0x51. Styles,
        // in contrast, only accumulate.
        case MarkupCodeKind::Colour: attr = (attr & 0x0F) | code.Colour * 16; break;
        case MarkupCodeKind::Style: attr |= code.Style; break;
        case MarkupCodeKind::Font: font.assign(code.FontName); break;
        case MarkupCodeKind::SegmentOpen:
            open.push_back({SegStarts.size(), pos});
            SegStarts.push_back(pos);
            SegLengths.push_back(0);
            SegAttrs.push_back(attr);
            SegFonts.push_back(font);
            break;
        case MarkupCodeKind::SegmentClose:
            if (!open.empty()) {
                SegLengths[open.back().index] = pos - open.back().start;
                open.pop_back();
            }
            // Goes back to what the enclosing segment had when it opened, not to changes made
            // inside it since. A closing code with nothing open restores the defaults.
            if (!open.empty()) {
                attr = SegAttrs[open.back().index];
                font = SegFonts[open.back().index];
            } else {
                attr = defaultAttr;
                font = DefaultFont;
            }
            break;
        }
        in += code.Length;
    }
    text[out] = '\0';
    return text;
}

// Finds the first segment that starts exactly at position; a position inside a segment gives null.
const char* TMessages::SegmentFont(unsigned position) const {
    for (size_t i = 0; i < SegStarts.size(); ++i)
        if (SegStarts[i] == position) return SegFonts[i].c_str();
    return nullptr;
}

// Zero stands both for colour 0 and for no segment starting here.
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
