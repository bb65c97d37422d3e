/*
 * Splits texts into lists of heap copies, picks out single fields and converts hexadecimal text.
 * The splitters store their pieces through AppendCopy, and FreeFieldTexts is the counterpart that
 * releases them. A null text is treated as empty. GetField, built on FindSeparator, works in one
 * static buffer, so its result must be used or copied before the next call.
 */
#include "foundation/string_helpers.h"

#include <cstdint>
#include <cstring>

#include "foundation/tarray.h"

// The caller owns the copy and must release it with delete[].
char* CopyText(std::string_view text) {
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

bool AppendCopy(TArray<char*>& list, std::string_view text) {
    char* copy = CopyText(text);
    // A position below Base means that the list did not take the entry, so the copy is deleted
    // here.
    if (list.Insert(list.Base + static_cast<int>(list.Count), copy, 1) < list.Base) {
        delete[] copy;
        return false;
    }
    return true;
}

void FreeFieldTexts(TArray<char*>& list) {
    for (unsigned i = 0; i < list.Count; ++i) delete[] list.At(list.Base + static_cast<int>(i));
    list.Clear();
}

namespace {

std::string_view Text(const char* text) { return text != nullptr ? std::string_view(text) : std::string_view(); }

std::string_view CutField(std::string_view field) { return field.substr(0, MaxFieldLength); }

}  // namespace

// Empty pieces are kept except a last one: "A::B:" split at ':' gives "A", "" and "B". With c '\0'
// the whole text is one piece. Texts already in the list must be freed by the caller first.
unsigned SplitChar(TArray<char*>& list, const char* text, char c) {
    list.Clear();
    std::string_view rest = Text(text);
    if (c != '\0') {
        for (std::size_t cut; (cut = rest.find(c)) != std::string_view::npos; rest.remove_prefix(cut + 1))
            AppendCopy(list, rest.substr(0, cut));
    }
    if (!rest.empty()) AppendCopy(list, rest);
    return list.Count;
}

unsigned SplitString(TArray<char*>& list, const char* text, const char* separator) {
    list.Clear();
    const std::string_view sep = Text(separator);
    // An empty separator would be found at each position without moving on, so it gives an empty
    // list.
    if (sep.empty()) return list.Count;
    std::string_view rest = Text(text);
    for (std::size_t cut; (cut = rest.find(sep)) != std::string_view::npos; rest.remove_prefix(cut + sep.size()))
        AppendCopy(list, rest.substr(0, cut));
    if (!rest.empty()) AppendCopy(list, rest);
    return list.Count;
}

// Adds to the list without clearing it, skips empty pieces and cuts long ones to MaxFieldLength:
// "A::B" gives "A" and "B".
unsigned SplitFields(TArray<char*>& list, const char* text, char c) {
    std::string_view rest = Text(text);
    while (!rest.empty()) {
        const std::size_t cut = c != '\0' ? rest.find(c) : std::string_view::npos;
        const std::string_view field = rest.substr(0, cut);
        if (!field.empty()) AppendCopy(list, CutField(field));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    return list.Count;
}

// Stops at the first empty or missing group: "[A][B][][D]" adds two entries. What the list already
// holds stays.
unsigned SplitBracketFields(TArray<char*>& list, const char* text, char c) {
    for (int b = 1;; ++b) {
        const char* field = GetField(text, b, c, ']');
        if (*field == '\0') break;
        AppendCopy(list, field);
    }
    return list.Count;
}

// Returns the index just after the n-th c, 0 for n = 0, or -1 when there are fewer. In "[A][B]"
// the second '[' is at 3, so the result is 4.
int FindSeparator(const char* text, int n, char c) {
    const std::string_view all = Text(text);
    std::size_t p = 0;
    for (int i = 0; i < n; ++i) {
        const std::size_t found = c != '\0' ? all.find(c, p) : std::string_view::npos;
        if (found == std::string_view::npos) return -1;
        p = found + 1;
    }
    return static_cast<int>(p);
}

const char* GetField(const char* text, int n, char c, char t) {
    static char field[MaxFieldLength + 1];
    const int p = FindSeparator(text, n, c);
    if (p < 0) return "";
    std::string_view rest = Text(text).substr(static_cast<std::size_t>(p));
    // Without a closing t the field runs to the end of the text. A missing field and an empty one
    // both come back as "".
    rest = CutField(rest.substr(0, rest.find(t)));
    std::memcpy(field, rest.data(), rest.size());
    field[rest.size()] = '\0';
    return field;
}

// Squares the factor for each bit of e and multiplies where the bit is set: 3 to the 5th is 3 * 81
// = 243. Unsigned arithmetic makes overflow wrap modulo 2^32.
int IntPower(int base, unsigned e) {
    uint32_t result = 1;
    uint32_t factor = static_cast<uint32_t>(base);
    for (; e != 0; e >>= 1) {
        if (e & 1u) result *= factor;
        factor *= factor;
    }
    return static_cast<int>(result);
}

namespace {

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

}  // namespace

// Weights each digit by the places still left in count, so "1F" gives 31 with count 0 but 0x1F00
// with count 4.
int HexToInt(const char* text, unsigned count) {
    std::string_view rest = Text(text);
    // Signed, so that a count shorter than the "0x" prefix ends the conversion at once.
    int64_t remaining = count == 0 ? static_cast<int64_t>(rest.size()) : static_cast<int64_t>(count);
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        rest.remove_prefix(2);
        // The prefix uses up two places of count: "0x1F" with count 4 leaves two digits and gives
        // 31.
        remaining -= 2;
    }
    uint32_t value = 0;
    for (char ch : rest) {
        if (remaining <= 0) break;
        const int digit = HexDigit(ch);
        // One character that is no hex digit makes the whole result 0, not just the rest.
        if (digit < 0) return 0;
        --remaining;
        value += static_cast<uint32_t>(digit) * static_cast<uint32_t>(IntPower(16, static_cast<unsigned>(remaining)));
    }
    return static_cast<int>(value);
}
