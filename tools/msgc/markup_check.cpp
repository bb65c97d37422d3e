#include "tools/msgc/markup_check.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace msgc {
namespace {

constexpr const char* MarkupLetters = "rgukywolsi";
constexpr const char* ReferenceForm =
    " takes a catalogue name and a message number, or a number alone (%@[GLOSSARY 3], "
    "%@[3])";

// A text on its way through the program's readings, with the offset each of its characters
// has in the message text.
struct Traced {
    std::string text;
    std::vector<size_t> from;

    void Add(char c, size_t at) {
        text += c;
        from.push_back(at);
    }
    void AddRun(std::string_view source, size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) Add(source[i], i);
    }
};

// Whether the program reads a message number from what stands inside the brackets: a name
// without blanks and a number, or a number alone, and nothing after it.
bool IsReference(std::string_view inside) {
    size_t i = 0;
    const auto blanks = [&] {
        while (i < inside.size() && std::isspace(static_cast<unsigned char>(inside[i]))) ++i;
    };
    const auto number = [&] {
        const size_t start = i;
        if (i < inside.size() && inside[i] == '-') ++i;
        const size_t digits = i;
        while (i < inside.size() && std::isdigit(static_cast<unsigned char>(inside[i]))) ++i;
        if (i > digits) return true;
        i = start;
        return false;
    };
    blanks();
    const size_t start = i;
    if (number()) {
        blanks();
        if (i == inside.size()) return true;
        i = start;
    }
    while (i < inside.size() && !std::isspace(static_cast<unsigned char>(inside[i])) &&
           std::strchr("%[]", inside[i]) == nullptr)
        ++i;
    if (i == start || i == inside.size() || !std::isspace(static_cast<unsigned char>(inside[i]))) return false;
    blanks();
    if (!number()) return false;
    blanks();
    return i == inside.size();
}

// Whether the program, reading a name up to the first blank and then a number, takes a
// number that follows the ']' of "%@[n]" or "%#[n]" for the message of a catalogue "n]".
bool NumberFollowsBracket(std::string_view afterCode) {
    size_t i = 0;
    while (i < afterCode.size() && std::isspace(static_cast<unsigned char>(afterCode[i]))) ++i;
    const size_t name = i;
    while (i < afterCode.size() && !std::isspace(static_cast<unsigned char>(afterCode[i]))) ++i;
    if (afterCode.substr(name, i - name).find(']') == std::string_view::npos) return false;
    while (i < afterCode.size() && std::isspace(static_cast<unsigned char>(afterCode[i]))) ++i;
    if (i < afterCode.size() && (afterCode[i] == '-' || afterCode[i] == '+')) ++i;
    return i < afterCode.size() && std::isdigit(static_cast<unsigned char>(afterCode[i]));
}

// What is wrong with the reference after a code ("%@[" or "%#["), or empty.
std::string ReferenceFault(std::string_view code, std::string_view afterCode, size_t close) {
    const std::string written = std::string(code) + std::string(afterCode.substr(0, close)) + "]";
    if (!IsReference(afterCode.substr(0, close))) return written + ReferenceForm;
    if (NumberFollowsBracket(afterCode))
        return "the program reads a number right after " + written + " as the message of a catalogue named \"" +
               std::string(afterCode.substr(0, close)) + "]\": put a word between them";
    return {};
}

bool IsArgument(char c) { return (c >= '1' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The text with its inclusions taken out, as the program expands them before anything else;
// npos, or the offset of an inclusion it cannot read.
size_t ExpandInclusions(std::string_view text, Traced& out, std::string& reason) {
    size_t resume = 0;
    for (size_t at = text.find("%@["); at != std::string_view::npos; at = text.find("%@[", resume)) {
        out.AddRun(text, resume, at);
        const size_t close = text.find(']', at + 3);
        if (close == std::string_view::npos) {
            reason = "%@[ has no closing ]";
            return at;
        }
        reason = ReferenceFault("%@[", text.substr(at + 3), close - at - 3);
        if (!reason.empty()) return at;
        resume = close + 1;
    }
    out.AddRun(text, resume, text.size());
    return std::string_view::npos;
}

// The text with its arguments and conversions in place, as the program formats it.
size_t ExpandConversions(const Traced& in, Traced& out, std::string& reason) {
    const std::string& t = in.text;
    for (size_t i = 0; i < t.size(); ++i) {
        const char next = i + 1 < t.size() ? t[i + 1] : '\0';
        if (t[i] == '%' && IsArgument(next)) {
            // The argument's text stands here.
            out.Add('x', in.from[i]);
            ++i;
        } else if (t[i] == '%' && next == '#') {
            if (i + 2 >= t.size() || t[i + 2] != '[') {
                reason = "%# begins a conversion %#[NAME n], and the program drops the text after it up to the next "
                         "]: put a blank between % and # when they are not one";
                return in.from[i];
            }
            const size_t close = t.find(']', i);
            if (close == std::string::npos) {
                reason = "%#[ has no closing ]";
                return in.from[i];
            }
            reason = ReferenceFault("%#[", std::string_view(t).substr(i + 3), close - i - 3);
            if (!reason.empty()) return in.from[i];
            i = close;
        } else {
            out.Add(t[i], in.from[i]);
        }
    }
    return std::string_view::npos;
}

// The segments, colours, styles and fonts, as the program takes them out of the text.
size_t CheckSegments(const Traced& in, std::string_view original, std::string& reason) {
    const std::string& t = in.text;
    std::vector<size_t> open;
    for (size_t i = 0; i < t.size();) {
        const char next = i + 1 < t.size() ? t[i + 1] : '\0';
        if (t[i] != '%' || next == '\0') {
            ++i;
        } else if (std::strchr(MarkupLetters, next) != nullptr) {
            i += 2;
        } else if (next == '$' && i + 2 < t.size() && t[i + 2] == '[') {
            const size_t close = t.find(']', i + 3);
            if (close == std::string::npos) {
                reason = "%$[ has no closing ]";
                if (original.find(']', in.from[i] + 3) != std::string_view::npos)
                    reason += " of its own: the ] after it closes an inclusion or a conversion, which the program "
                              "reads first";
                return in.from[i];
            }
            i = close + 1;
        } else if (next == '[') {
            open.push_back(in.from[i]);
            i += 2;
        } else if (next == ']') {
            if (!open.empty()) open.pop_back();
            i += 2;
        } else {
            ++i;
        }
    }
    if (open.empty()) return std::string_view::npos;
    reason = "a segment %[ has no closing %] (\"%[...%]\" formats the text between them)";
    return open.front();
}

}  // namespace

size_t MarkupFault(std::string_view text, std::string& reason) {
    Traced fetched;
    if (const size_t at = ExpandInclusions(text, fetched, reason); at != std::string_view::npos) return at;
    Traced formatted;
    if (const size_t at = ExpandConversions(fetched, formatted, reason); at != std::string_view::npos) return at;
    return CheckSegments(formatted, text, reason);
}

}  // namespace msgc
