/*
 * Stateless readers that recognise the codes of a message text and report what stands there,
 * expanding nothing themselves. CutForFetch splits a raw text into own runs and inclusions and
 * hands what follows each inclusion code to ReadMessageReference. ReadFormatCode and
 * ReadMarkupCode each judge a single position; a caller steps through its text by the returned
 * Length, which is at least 1, so such a loop ends.
 */
#include "foundation/messages_codes.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace {

// The order carries meaning: a letter's position plus one is its colour number, so 'r' gives 1 and
// 'w' gives 6.
constexpr std::string_view ColourLetters = "rgukyw";
// A letter's position is its bit number: 's' at position 2 gives 1 << 2 = 4.
constexpr std::string_view StyleLetters = "olsi";
constexpr size_t FontNameLimit = 128;

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// "%d": blanks, a sign and digits; false, with i where it was, when no digit follows.
bool ReadNumber(std::string_view text, size_t& i, int& number) {
    size_t at = i;
    while (at < text.size() && IsBlank(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    long long value = 0;
    const size_t digits = at;
    // The value stops at INT_MAX while the digits are still consumed, so 99999999999 reads as
    // 2147483647 and negating it cannot overflow.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
        value = std::min<long long>(value * 10 + (text[at++] - '0'), INT_MAX);
    if (at == digits) return false;
    number = static_cast<int>(negative ? -value : value);
    i = at;
    return true;
}

// 0 means that the character names no argument, which is free for this because placeholders count
// from 1.
int ArgumentNumber(char c) {
    if (c >= '1' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

}  // namespace

MessageReference ReadMessageReference(std::string_view afterCode) {
    MessageReference ref;
    size_t i = 0;
    while (i < afterCode.size() && IsBlank(afterCode[i])) ++i;
    const size_t nameStart = i;
    while (i < afterCode.size() && !IsBlank(afterCode[i])) ++i;
    const size_t nameEnd = i;
    // In "12] text" the first word is "12]", but no number follows it, so the pair fails and the
    // number alone is read below: 12, with End 2.
    if (nameEnd > nameStart && ReadNumber(afterCode, i, ref.Number)) {
        ref.HasName = ref.HasNumber = true;
        ref.Name = std::string(afterCode.substr(nameStart, nameEnd - nameStart));
        ref.End = i;
        return ref;
    }
    size_t from = 0;
    ref.HasNumber = ReadNumber(afterCode, from, ref.Number);
    ref.End = from;
    return ref;
}

// "a%@[X 1]b" gives the pieces 0 to 1 (own), 1 to 8 (inclusion) and 8 to 9 (own), each End being
// exclusive.
std::vector<FetchPiece> CutForFetch(std::string_view raw) {
    std::vector<FetchPiece> pieces;
    const auto own = [&pieces](size_t begin, size_t end) {
        if (begin < end) pieces.push_back({false, begin, end, false, {}});
    };
    size_t at = raw.find(InclusionCode);
    own(0, std::min(at, raw.size()));
    size_t resume = std::string_view::npos;  // just after the ']' of the last inclusion
    for (; at != std::string_view::npos; at = raw.find(InclusionCode, at + InclusionCode.size())) {
        // When this inclusion starts inside the brackets of the one before, resume lies beyond at
        // and there is no own text to keep between them.
        if (resume != std::string_view::npos && resume <= at) own(resume, at);
        const size_t after = at + InclusionCode.size();
        const size_t close = raw.find(']', after);
        FetchPiece inclusion{true, at, close == std::string_view::npos ? raw.size() : close + 1,
                             close != std::string_view::npos, ReadMessageReference(raw.substr(after))};
        pieces.push_back(std::move(inclusion));
        if (close == std::string_view::npos) return pieces;
        resume = close + 1;
    }
    if (resume != std::string_view::npos) own(resume, raw.size());
    return pieces;
}

FormatCode ReadFormatCode(std::string_view text, size_t at) {
    const char next = at + 1 < text.size() ? text[at + 1] : '\0';
    if (text[at] != '%') return {};
    if (const int k = ArgumentNumber(next); k != 0) return {FormatCodeKind::Argument, 2, k};
    if (next != '#') return {};
    const size_t close = text.find(']', at);
    return {FormatCodeKind::Conversion, close == std::string_view::npos ? text.size() - at : close + 1 - at, 0};
}

MarkupCode ReadMarkupCode(std::string_view text, size_t at) {
    if (text[at] != '%' || at + 1 >= text.size()) return {};
    const char next = text[at + 1];
    MarkupCode code;
    code.Length = 2;
    if (const size_t c = ColourLetters.find(next); c != std::string_view::npos) {
        code.Kind = MarkupCodeKind::Colour;
        code.Colour = static_cast<unsigned>(c + 1);
    } else if (const size_t s = StyleLetters.find(next); s != std::string_view::npos) {
        code.Kind = MarkupCodeKind::Style;
        code.Style = 1u << s;
    } else if (next == '$' && at + 2 < text.size() && text[at + 2] == '[') {
        const size_t nameStart = at + 3;
        const size_t close = text.find(']', nameStart);
        // An unclosed name ends with the text; without the min, npos would reach the length
        // arithmetic below.
        const size_t nameEnd = std::min(close, text.size());
        code.Kind = MarkupCodeKind::Font;
        // A view into text, valid only while that text stays unchanged. Length still spans the
        // full name when this is cut to the limit.
        code.FontName = text.substr(nameStart, std::min(nameEnd - nameStart, FontNameLimit));
        code.Closed = close != std::string_view::npos;
        code.Length = (code.Closed ? close + 1 : text.size()) - at;
    } else if (next == '[') {
        code.Kind = MarkupCodeKind::SegmentOpen;
    } else if (next == ']') {
        code.Kind = MarkupCodeKind::SegmentClose;
    } else {
        return {};
    }
    return code;
}
