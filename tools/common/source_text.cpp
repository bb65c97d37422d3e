/*
 * Checks that source text is UTF-8 with usable line ends, and converts it to Windows-1252.
 * PrepareUtf8Source looks for UTF-16 first, drops a leading byte-order mark and then reports the
 * earliest of three faults. ToCp1252 checks the encoding before it looks for characters without a
 * Windows-1252 byte, because that search trusts each lead byte. Line numbers count from 1 and 0
 * means no fault; the text that explains a fault goes into reason.
 */
#include "tools/common/source_text.h"

#include <algorithm>
#include <cstdio>

#include "platform/runtime/text.h"

namespace maker {
namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// The code point of one well-formed UTF-8 character.
unsigned CodePoint(std::string_view character) {
    const auto lead = static_cast<unsigned char>(character[0]);
    // The shift leaves the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four. E2 82 AC gives 2, then 0x82, then 0x20AC.
    unsigned code = character.size() == 1 ? lead : lead & (0x7F >> character.size());
    for (size_t k = 1; k < character.size(); ++k) code = code << 6 | (static_cast<unsigned char>(character[k]) & 0x3F);
    return code;
}

// The line (from 1) that holds the byte at offset.
int LineAt(std::string_view text, size_t offset) {
    // Only line feeds before the offset count, so a line feed belongs to the line it ends. A lone
    // carriage return starts no new line here.
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

bool IsUtf8Line(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t follow = 0;
        if (c < 0x80)
            follow = 0;
        else if (c >= 0xC2 && c <= 0xDF)
            follow = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            follow = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            follow = 3;
        else
            return false;
        // Catches a character cut off by the end of the line before its following bytes are read:
        // E2 82 alone has i + 2 >= 2.
        if (i + follow >= text.size() && follow > 0) return false;
        // The second byte's range also shuts out overlong forms, surrogates and code points
        // past U+10FFFF, which the conversion to cp1252 would turn into '?' unseen.
        const unsigned char low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        // For example, ED A0 80 would be the surrogate U+D800, and F4 90 80 80 would be U+110000,
        // one past the last code point.
        const unsigned char high = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
        for (size_t k = 1; k <= follow; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return false;
        }
        i += follow + 1;
    }
    return true;
}

// UTF-16 of Latin letters has a NUL in every other byte, which UTF-8 text never has.
bool NulEveryOtherByte(std::string_view text) {
    // The first 4096 bytes are enough to judge by; an odd last byte has no partner and is left
    // out.
    const size_t pairs = std::min<size_t>(text.size(), 4096) / 2;
    size_t even = 0, odd = 0;
    for (size_t i = 0; i < pairs; ++i) {
        even += text[2 * i] == '\0' ? 1 : 0;
        odd += text[2 * i + 1] == '\0' ? 1 : 0;
    }
    // Half the pairs with a NUL on the same side are enough, which leaves room for characters
    // beyond Latin. Without pairs > 0, an empty text would pass as 0 >= 0.
    return pairs > 0 && 2 * std::max(even, odd) >= pairs;
}

// Offset of the first carriage return not followed by a line feed, or npos.
size_t LoneCarriageReturn(std::string_view text) {
    // A carriage return as the very last byte counts as alone; the size test also keeps cr + 1
    // within the text.
    for (size_t cr = text.find('\r'); cr != std::string_view::npos; cr = text.find('\r', cr + 1))
        if (cr + 1 == text.size() || text[cr + 1] != '\n') return cr;
    return std::string_view::npos;
}

}  // namespace

int FirstNonUtf8Line(std::string_view text) {
    int number = 1;
    for (std::string_view rest = text;; ++number) {
        const size_t lf = rest.find('\n');
        // On the last line lf is npos and substr takes all that is left. In "a\n\xFF" the first
        // line passes and the second returns 2.
        if (!IsUtf8Line(rest.substr(0, lf))) return number;
        if (lf == std::string_view::npos) return 0;
        rest.remove_prefix(lf + 1);
    }
}

bool DropByteOrderMark(std::string& text) {
    if (!text.starts_with(ByteOrderMark)) return false;
    text.erase(0, ByteOrderMark.size());
    return true;
}

std::string Utf16Reason(std::string_view text) {
    const bool mark = text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF");
    // The NUL test is needed for UTF-16 without a mark: 41 00 is also valid UTF-8, so the later
    // check would let it through.
    if (!mark && !NulEveryOtherByte(text)) return {};
    return std::string("UTF-16 (") + (mark ? "a UTF-16 byte-order mark at its start" : "NUL bytes every other byte") +
           "), as some Windows editors save: the makers read UTF-8, so save the file as UTF-8";
}

int PrepareUtf8Source(std::string& text, std::string& reason) {
    if (std::string utf16 = Utf16Reason(text); !utf16.empty()) {
        reason = std::move(utf16);
        return 1;
    }
    // Must come before the search for a mark below, or the allowed one at the start would be
    // reported. Only one is removed, so a second is still found.
    DropByteOrderMark(text);
    const size_t cr = LoneCarriageReturn(text);
    const size_t mark = text.find(ByteOrderMark);
    // The first line at fault; on one line, the line ends first, since they decide where
    // the other faults seem to lie.
    const struct {
        int line;
        const char* reason;
    } faults[] = {
        {cr == std::string::npos ? 0 : LineAt(text, cr),
         "a carriage return ends a line alone: the file has old Mac line ends (CR only), so save it with CR LF or LF "
         "line ends"},
        {FirstNonUtf8Line(text), "not UTF-8: save the file as UTF-8"},
        {mark == std::string::npos ? 0 : LineAt(text, mark),
         "U+FEFF, a byte-order mark, stands inside the text: an editor writes one only at the very start of a file, so "
         "remove this one"},
    };
    int first = 0;
    for (const auto& fault : faults) {
        if (fault.line == 0 || (first != 0 && fault.line >= first)) continue;
        first = fault.line;
        reason = fault.reason;
    }
    return first;
}

bool ToCp1252(std::string_view utf8, std::string& cp1252, std::string& reason) {
    if (FirstNonUtf8Line(utf8) != 0) {
        reason = "not UTF-8";
        return false;
    }
    // The reason is already filled in by this call; cp1252 is left unchanged on either failure.
    if (FirstLineOutsideCp1252(utf8, reason) != 0) return false;
    cp1252 = rt::Utf8ToCp1252(utf8);
    return true;
}

int FirstLineOutsideCp1252(std::string_view utf8, std::string& reason) {
    int line = 1;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The length comes from the lead byte alone, so the text must already be well-formed
        // UTF-8.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::string_view character = utf8.substr(i, length);
        if (lead == '\n') ++line;
        // The conversion gives '?' for a character that has no byte.
        if (lead >= 0x80 && rt::Utf8ToCp1252(character) == "?") {
            char code[16];
            // At least four digits are written, so C4 80 shows as U+0100; the longest, U+10FFFF,
            // fits the buffer with its closing NUL.
            std::snprintf(code, sizeof code, "U+%04X", CodePoint(character));
            reason = "\"" + std::string(character) + "\" (" + code +
                     ") is not in Windows-1252, the character set the program shows; write it another way";
            return line;
        }
        i += length;
    }
    return 0;
}

}  // namespace maker
