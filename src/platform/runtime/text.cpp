/*
 * Converts texts between cp1252 and UTF-8 and looks for a byte order mark at the start of a file.
 * Both directions go through single code points and share the HighControls table, read by index
 * one way and searched the other.
 */
#include "platform/runtime/text.h"

#include <cstdint>

namespace rt {

namespace {

// Characters of the bytes 0x80..0x9F; the five bytes cp1252 leaves undefined keep their
// C1 control, so every byte survives a round trip.
constexpr char16_t HighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t CharOfByte(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) return HighControls[byte - 0x80];
    return byte;
}

// Three bytes are enough, since CharOfByte gives nothing above 0x2122. Byte 0x80 becomes 0x20AC
// and goes out as E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The cp1252 byte of a character, '?' when there is none.
char ByteOfChar(char32_t c) {
    // 0x80 to 0x9F must go through the table: U+0081 is found at index 1 and gives byte 0x81, but
    // U+0080 is not there and gives '?'.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i) {
        if (HighControls[i] == c) return static_cast<char>(0x80 + i);
    }
    return '?';
}

// Decodes one UTF-8 character at pos and moves past it; a malformed sequence counts as one
// byte and gives U+FFFD.
char32_t NextChar(std::string_view text, size_t& pos) {
    unsigned char lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) return lead;
    int extra;
    char32_t c;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
        return 0xFFFD;
    }
    // pos is just past the lead byte here, so a cut-off or broken sequence uses up that byte alone
    // and decoding resumes at the next.
    if (pos + static_cast<size_t>(extra) > text.size()) return 0xFFFD;
    for (int i = 0; i < extra; ++i) {
        unsigned char next = static_cast<unsigned char>(text[pos + static_cast<size_t>(i)]);
        if ((next & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (next & 0x3F);
    }
    pos += static_cast<size_t>(extra);
    // Refuses overlong forms, surrogates and values beyond Unicode. C0 80 decodes to 0, below its
    // minimum of 0x80. pos has already moved, so the whole sequence gives one U+FFFD.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
    return c;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (char byte : cp1252) AppendUtf8(out, CharOfByte(static_cast<unsigned char>(byte)));
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    // Enough for any input, as each character takes at least one byte and gives exactly one.
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) out += ByteOfChar(NextChar(utf8, pos));
    return out;
}

TextFileStart ExamineTextStart(std::string_view head) {
    // A head shorter than a mark cannot match it; an empty one gives length 0 and no UTF-16.
    if (head.starts_with(Utf8ByteOrderMark)) return {Utf8ByteOrderMark.size(), false};
    return {0, head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")};
}

}  // namespace rt
