/*
 * Turns one stored text line into a ContextLineResult with a cursor that only moves forward.
 * ParseContextLine cuts the line at the first NUL, answers an empty one at once and otherwise
 * hands a Cursor to ReadValues, which takes the values in their fixed order and counts each one.
 * The cursor's readers share one position and report success as a bool. A failed read may leave
 * that position moved, so the caller has to stop at the first failure rather than try another
 * reading from there.
 */
#include "app/context_line.h"

#include <limits>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Walks the line the way the stored format reads it: literal characters must match, a blank
// in the format takes any run of blanks, numbers and the script name skip blanks in front.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool Literal(std::string_view expected) {
        // Near the end substr returns a shorter piece, which then fails the comparison. It cannot
        // throw, because the position never passes the end of the text.
        if (text_.substr(at_, expected.size()) != expected) return false;
        at_ += expected.size();
        return true;
    }

    void SkipBlanks() {
        while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
    }

    bool Hex(uint32_t& value) {
        SkipBlanks();
        // The prefix is skipped only when a hex digit follows it: "0x1F" reads as 1F, while "0xg"
        // reads as the value 0 and leaves "xg" unread.
        if (Peek(0) == '0' && (Peek(1) == 'x' || Peek(1) == 'X') && HexDigit(Peek(2)) >= 0) at_ += 2;
        uint64_t v = 0;
        const size_t start = at_;
        for (; at_ < text_.size() && HexDigit(text_[at_]) >= 0; ++at_) {
            v = v * 16 + static_cast<uint64_t>(HexDigit(text_[at_]));
            // Tested after each digit, so the 64-bit sum cannot overflow however long the run is.
            // "FFFFFFFF" passes and "100000000" fails at its ninth digit; leading zeros do no
            // harm.
            if (v > std::numeric_limits<uint32_t>::max()) return false;
        }
        if (at_ == start) return false;
        value = static_cast<uint32_t>(v);
        return true;
    }

    bool Decimal(int32_t& value) {
        SkipBlanks();
        bool negative = false;
        if (Peek(0) == '+' || Peek(0) == '-') {
            negative = Peek(0) == '-';
            ++at_;
        }
        // The magnitude is collected without its sign, and the negative side reaches one further:
        // "-2147483648" is read, "2147483648" is refused.
        const int64_t limit =
            negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min()) : std::numeric_limits<int32_t>::max();
        int64_t v = 0;
        const size_t start = at_;
        for (; at_ < text_.size() && IsDigit(text_[at_]); ++at_) {
            v = v * 10 + (text_[at_] - '0');
            if (v > limit) return false;
        }
        // A sign without a digit directly after it ends here, so "- 5" is refused as well as "-".
        if (at_ == start) return false;
        value = static_cast<int32_t>(negative ? -v : v);
        return true;
    }

    // A run of non-blank characters, at least one, at most max.
    bool Word(std::string& value, size_t max) {
        SkipBlanks();
        const size_t start = at_;
        while (at_ < text_.size() && !IsBlank(text_[at_])) ++at_;
        // A word that is too long is refused, not shortened, and value keeps what it held before.
        const size_t length = at_ - start;
        if (length == 0 || length > max) return false;
        value.assign(text_.substr(start, length));
        return true;
    }

    // The text up to the next ']', at least one character, at most max; the ']' must be there.
    bool UpToBracket(std::string& value, size_t max) {
        const size_t end = text_.find(']', at_);
        if (end == std::string_view::npos) return false;
        const size_t length = end - at_;
        if (length == 0 || length > max) return false;
        value.assign(text_.substr(at_, length));
        at_ = end + 1;
        return true;
    }

private:
    // Past the end this gives NUL, which is neither a sign nor a digit, so the readers can look
    // ahead without testing the length first.
    char Peek(size_t ahead) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0'; }

    std::string_view text_;
    size_t at_ = 0;
};

// Fills the result value by value; returns at the first value that cannot be read.
void ReadValues(Cursor& in, ContextLineResult& result) {
    ContextLine& f = result.Fields;
    int& n = result.ValuesRead;
    if (!in.Literal("K[") || !in.Hex(f.DataVersion[0])) return;
    ++n;
    if (!in.Literal(":") || !in.Hex(f.DataVersion[1])) return;
    ++n;
    // The second value is already counted here, so a line that lacks this bracket ends with
    // ValuesRead at 2.
    if (!in.Literal("]")) return;
    in.SkipBlanks();
    if (!in.Literal("BR") || !in.Decimal(f.RightAnswer)) return;
    ++n;
    in.SkipBlanks();
    if (!in.Literal("PT") || !in.Decimal(f.Points)) return;
    ++n;
    in.SkipBlanks();
    if (!in.Literal("LDE") || !in.Word(f.ScriptName, ContextScriptNameMax)) return;
    ++n;
    in.SkipBlanks();
    if (!in.Literal("F") || !in.Decimal(f.HistoryF)) return;
    ++n;
    in.SkipBlanks();
    if (!in.Literal("P") || !in.Decimal(f.Page)) return;
    ++n;
    if (!in.Literal(":[") || !in.UpToBracket(f.DocName, ContextDocNameMax)) return;
    ++n;
}

}  // namespace

ContextLineResult ParseContextLine(std::string_view line) {
    line = line.substr(0, line.find('\0'));
    ContextLineResult result;
    result.Empty = line.empty();
    if (result.Empty) return result;
    Cursor in(line);
    ReadValues(in, result);
    return result;
}
