#include "tools/msgc/markup_check.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "foundation/messages_codes.h"

namespace msgc {
namespace {

constexpr size_t None = std::string_view::npos;
constexpr const char* ReferenceForm =
    " takes a catalogue name and a message number, or a number alone (%@[GLOSSARY 3], "
    "%@[3])";

// Where a character of the text on its way through the program's readings comes from: its
// offset in the message (an included text's characters stand at their inclusion), and its
// piece: a run of the message's own text, one included text, or one text only the program
// knows, which stands here as a single character.
struct Origin {
    size_t at = 0;
    size_t piece = 0;
    bool unknown = false;
};

struct Traced {
    std::string text;
    std::vector<Origin> origin;

    void Add(char c, Origin from) {
        text += c;
        origin.push_back(from);
    }
};

// The inclusion each piece comes from, as written; empty for the message's own text.
using Inclusions = std::vector<std::string>;

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// What is wrong with the reference of "%@[" or "%#[" (code) whose brackets hold inside, read
// by the program from afterCode as read; empty when it reads what the brackets hold.
std::string ReferenceFault(std::string_view code, std::string_view inside, const MessageReference& read) {
    const std::string written = std::string(code) + std::string(inside) + "]";
    const MessageReference meant = ReadMessageReference(inside);
    const bool wellFormed =
        meant.HasNumber &&
        std::all_of(inside.begin() + static_cast<std::ptrdiff_t>(meant.End), inside.end(), IsBlank) &&
        meant.Name.find_first_of("%[") == std::string::npos;
    if (!wellFormed) return written + ReferenceForm;
    if (read.HasName != meant.HasName || read.Number != meant.Number)
        return "the program reads a number right after " + written + " as the message of a catalogue named \"" +
               read.Name + "\": put a word between them";
    return {};
}

std::string KindOf(const MarkupCode& code) {
    switch (code.Kind) {
    case MarkupCodeKind::Colour: return "a colour";
    case MarkupCodeKind::Style: return "a style";
    case MarkupCodeKind::Font: return "a font";
    case MarkupCodeKind::SegmentOpen: return "the start of a segment";
    default: return "the end of a segment";
    }
}

std::string KindOf(const FormatCode& code) {
    return code.Kind == FormatCodeKind::Argument
               ? "argument " + std::to_string(code.Argument)
               : "a conversion, after which the program drops the text up to the next ]";
}

// Whether the characters of a code, `length` of them from `at` on, come from one piece of
// the text; otherwise the reason they make a code the source does not hold (its first `head`
// characters shown), placed at the inclusion.
bool OnePiece(const Traced& in, size_t at, size_t length, size_t head, const std::string& kind,
              const Inclusions& inclusions, std::string& reason, size_t& where) {
    const auto first = in.origin.begin() + static_cast<std::ptrdiff_t>(at);
    const auto last = first + static_cast<std::ptrdiff_t>(length);
    const auto [low, high] =
        std::minmax_element(first, last, [](const Origin& a, const Origin& b) { return a.piece < b.piece; });
    const bool unknown = std::any_of(first, last, [](const Origin& o) { return o.unknown; });
    if (low->piece == high->piece && !unknown) return true;
    const std::string shown = in.text.substr(at, std::min(length, head));
    if (unknown) {
        reason = "\"" + shown + "\", " + kind +
                 ", holds a text only the program knows (an argument, a conversion or a message of another "
                 "catalogue), which it puts in first: write it whole";
        where = first->at;
        return false;
    }
    // Pieces alternate between own text and inclusions: the first inclusion in the range.
    size_t piece = low->piece;
    if (inclusions[piece].empty()) ++piece;
    reason = "the inclusion " + inclusions[piece] + " and the text beside it make \"" + shown +
             "\", which the program then reads as " + kind + ": put a blank between them";
    where = std::find_if(first, last, [piece](const Origin& o) { return o.piece >= piece; })->at;
    return false;
}

// The message with the texts of its inclusions in place, as the program fetches it.
size_t ReadInclusions(std::span<const std::string> catalogue, size_t message, Traced& out, Inclusions& inclusions,
                      std::string& reason) {
    const std::string_view text = catalogue[message];
    const std::vector<FetchPiece> pieces = CutForFetch(text);
    for (size_t p = 0; p < pieces.size(); ++p) {
        const FetchPiece& piece = pieces[p];
        const size_t at = piece.Begin;
        if (!piece.Inclusion) {
            inclusions.emplace_back();
            for (size_t i = piece.Begin; i < piece.End; ++i) out.Add(text[i], {i, p});
            continue;
        }
        const std::string written(text.substr(at, piece.End - at));
        inclusions.push_back(written);
        if (!piece.Closed) {
            reason = "%@[ has no closing ]";
            return at;
        }
        const std::string_view inside =
            text.substr(at + InclusionCode.size(), piece.End - 1 - at - InclusionCode.size());
        reason = ReferenceFault(InclusionCode, inside, piece.Reference);
        if (!reason.empty()) return at;
        const MessageReference& ref = piece.Reference;
        if (ref.HasName) {
            // Another catalogue's text; a redirection puts nothing in.
            if (ref.Number >= 0) out.Add('x', {at, p, true});
            continue;
        }
        const auto number = static_cast<size_t>(ref.Number);
        if (number == message) {
            reason = written + " includes message #" + std::to_string(number) +
                     " itself: the program puts its text in once and shows the " + written + " inside it as written";
            return at;
        }
        const std::string_view included =
            ref.Number >= 0 && number < catalogue.size() ? std::string_view(catalogue[number]) : std::string_view();
        if (const size_t inner = included.find(InclusionCode); inner != None) {
            const size_t close = included.find(']', inner);
            reason = written + " puts in message #" + std::to_string(number) + ", which holds an inclusion itself (" +
                     std::string(included.substr(inner, close == None ? None : close + 1 - inner)) +
                     "): the program puts inclusions in one level deep and shows that one as written";
            return at;
        }
        for (const char c : included) out.Add(c, {at, p});
    }
    return None;
}

// The text with its arguments and conversions in place, as the program formats it.
size_t ReadFormatting(const Traced& in, Traced& out, const Inclusions& inclusions, std::string& reason) {
    const std::string& t = in.text;
    size_t unknownPiece = inclusions.size();
    size_t where = None;
    const auto percentBefore = [&out](const std::string& insert, size_t at, std::string& why) {
        if (out.text.empty() || out.text.back() != '%') return None;
        why = "a \"%\" right before " + insert +
              ": the program puts that text in first, and the \"%\" and its first character may then make a code "
              "(\"%r\" a colour, \"%1\" an argument): put a blank between them";
        return at;
    };
    for (size_t i = 0; i < t.size();) {
        const FormatCode code = ReadFormatCode(t, i);
        const Origin from = in.origin[i];
        if (code.Kind == FormatCodeKind::Text) {
            if (from.unknown) {
                if (const size_t at = percentBefore("a message of another catalogue", from.at, reason); at != None)
                    return at;
            }
            out.Add(t[i], from);
            ++i;
            continue;
        }
        if (!OnePiece(in, i, 2, 2, KindOf(code), inclusions, reason, where)) return where;
        if (code.Kind == FormatCodeKind::Conversion) {
            if (i + 2 >= t.size() || t[i + 2] != '[') {
                reason = "%# begins a conversion %#[NAME n], and the program drops the text after it up to the next "
                         "]: put a blank between % and # when they are not one";
                return from.at;
            }
            if (t[i + code.Length - 1] != ']') {
                reason = "%#[ has no closing ]";
                return from.at;
            }
            if (!OnePiece(in, i, code.Length, 3, "a conversion", inclusions, reason, where)) return where;
            const std::string_view after = std::string_view(t).substr(i + 3);
            reason = ReferenceFault("%#[", after.substr(0, code.Length - 4), ReadMessageReference(after));
            if (!reason.empty()) return from.at;
        }
        const std::string insert = t.substr(i, code.Kind == FormatCodeKind::Argument ? 2 : code.Length);
        if (const size_t at = percentBefore(insert, from.at, reason); at != None) return at;
        out.Add('x', {from.at, unknownPiece++, true});
        i += code.Length;
    }
    return None;
}

// The segments, colours, styles and fonts, as the program takes them out of the text.
size_t ReadMarkup(const Traced& in, std::string_view original, const Inclusions& inclusions, std::string& reason) {
    const std::string& t = in.text;
    std::vector<size_t> open;
    size_t where = None;
    for (size_t i = 0; i < t.size();) {
        const MarkupCode code = ReadMarkupCode(t, i);
        const Origin from = in.origin[i];
        if (code.Kind == MarkupCodeKind::Font && !code.Closed) {
            reason = "%$[ has no closing ]";
            if (original.find(']', from.at + 3) != None)
                reason += " of its own: the ] after it closes an inclusion or a conversion, which the program "
                          "reads first";
            return from.at;
        }
        if (code.Kind != MarkupCodeKind::Text &&
            !OnePiece(in, i, code.Length, code.Kind == MarkupCodeKind::Font ? 3 : 2, KindOf(code), inclusions, reason,
                      where))
            return where;
        if (code.Kind == MarkupCodeKind::SegmentOpen) open.push_back(from.at);
        if (code.Kind == MarkupCodeKind::SegmentClose && !open.empty()) open.pop_back();
        i += code.Length;
    }
    if (open.empty()) return None;
    reason = "a segment %[ has no closing %] (\"%[...%]\" formats the text between them)";
    return open.front();
}

}  // namespace

size_t MarkupFault(std::span<const std::string> catalogue, size_t message, std::string& reason) {
    Traced fetched;
    Inclusions inclusions;
    if (const size_t at = ReadInclusions(catalogue, message, fetched, inclusions, reason); at != None) return at;
    Traced formatted;
    if (const size_t at = ReadFormatting(fetched, formatted, inclusions, reason); at != None) return at;
    return ReadMarkup(formatted, catalogue[message], inclusions, reason);
}

}  // namespace msgc
