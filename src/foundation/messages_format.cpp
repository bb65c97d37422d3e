// Placing arguments into message texts: the argument formats and their classes.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/messages.h"
#include "foundation/messages_codes.h"

namespace {

// A formatted argument never grows beyond this.
constexpr size_t PieceLimit = 80;
constexpr int FieldLimit = 80;

// A conversion the formatter will run: flags, a width and a precision of at most 80, an
// 'l' only before a number conversion, and a conversion of the known set. Anything else
// (%n, '*', huge fields, wide texts) is refused. On success the conversion letter and
// the conversion without its 'l' (the arguments are 32-bit or double) are returned.
bool SafeConversion(const std::string& spec, char& conversion, std::string& runnable) {
    size_t i = 1;
    if (spec.size() < 2 || spec[0] != '%') return false;
    while (i < spec.size() && std::strchr("-+ #0", spec[i]) != nullptr) ++i;
    // Reads at most three digits, so value cannot overflow; a fourth digit is left over and fails
    // the check for a single conversion letter. No digits count as 0, which makes width and
    // precision optional.
    auto number = [&](int& value) {
        const size_t start = i;
        value = 0;
        while (i < spec.size() && std::isdigit(static_cast<unsigned char>(spec[i])) && i - start < 3)
            value = value * 10 + (spec[i++] - '0');
        return value <= FieldLimit;
    };
    int width = 0;
    int precision = 0;
    if (!number(width)) return false;
    if (i < spec.size() && spec[i] == '.') {
        ++i;
        if (!number(precision)) return false;
    }
    const size_t lengthAt = i;
    const bool isLong = i < spec.size() && spec[i] == 'l';
    if (isLong) ++i;
    // Exactly one character must remain, so a format with text behind its letter, such as "%d,",
    // is refused and its argument goes in as plain text.
    if (i + 1 != spec.size()) return false;
    conversion = spec[i];
    if (std::strchr(isLong ? "diouxXeEfgG" : "diouxXcseEfgG", conversion) == nullptr) return false;
    // "%-8ld" becomes "%-8d". The 'l' has to go because Formatted passes an int, unsigned or
    // double, and the formatter would otherwise expect a long.
    runnable = spec.substr(0, lengthAt) + conversion;
    return true;
}

// The fallback without a format. A text comes back at full length; FormatArgument does the
// cutting.
std::string PlainText(const MessageArg& arg) {
    char piece[64];
    if (const auto* text = std::get_if<std::string>(&arg.Value)) return *text;
    if (const auto* value = std::get_if<int32_t>(&arg.Value))
        std::snprintf(piece, sizeof piece, "%d", *value);
    else if (const auto* value = std::get_if<uint32_t>(&arg.Value))
        std::snprintf(piece, sizeof piece, "%u", *value);
    else
        std::snprintf(piece, sizeof piece, "%g", std::get<double>(arg.Value));
    return piece;
}

// The type of value must be the one the conversion in format expects, since the compiler cannot
// check a format built at run time; FormatPiece casts each argument accordingly.
template <class Value>
std::string Formatted(const std::string& format, Value value) {
    // Wide enough for the longest number: the largest double with 80 decimals takes 309 digits, a
    // point, the decimals and a sign, 391 characters.
    char piece[512];
    const int n = std::snprintf(piece, sizeof piece, format.c_str(), value);
    if (n < 0) return "";
    // Measured by strlen and not by n, because n is the length the output would have had without
    // truncation, and a %c of value 0 ends the piece early.
    return std::string(piece, std::strlen(piece));
}

// The argument by its conversion. An argument whose kind the conversion cannot take
// (a text for %d, a number for %s, a fraction for an integer) goes in as its plain text.
std::string FormatPiece(const std::string& spec, const MessageArg& arg, ArgumentClass argClass) {
    const std::string* text = std::get_if<std::string>(&arg.Value);
    if (argClass == ArgText && text != nullptr && text->size() > PieceLimit) return text->substr(0, PieceLimit);
    char conversion = 0;
    std::string format;
    if (!SafeConversion(spec, conversion, format)) return PlainText(arg);
    const auto* signedValue = std::get_if<int32_t>(&arg.Value);
    const auto* unsignedValue = std::get_if<uint32_t>(&arg.Value);
    const auto* real = std::get_if<double>(&arg.Value);
    switch (conversion) {
    case 's': return text != nullptr ? Formatted(format, text->c_str()) : PlainText(arg);
    case 'c':
    case 'd':
    case 'i':
        if (signedValue != nullptr) return Formatted(format, static_cast<int>(*signedValue));
        // The bits are reinterpreted, so 4294967295 under %d prints as -1; the unsigned
        // conversions below do the reverse.
        if (unsignedValue != nullptr) return Formatted(format, static_cast<int>(*unsignedValue));
        return PlainText(arg);
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        if (signedValue != nullptr) return Formatted(format, static_cast<unsigned>(*signedValue));
        if (unsignedValue != nullptr) return Formatted(format, static_cast<unsigned>(*unsignedValue));
        return PlainText(arg);
    default: {
        double value = 0;
        if (real != nullptr)
            value = *real;
        else if (signedValue != nullptr)
            value = *signedValue;
        else if (unsignedValue != nullptr)
            value = *unsignedValue;
        else
            return PlainText(arg);
        // Rounds to single precision as the format's class demands: 0.1 under "%.10f" prints
        // 0.1000000015, but under "%.10lf" 0.1000000000.
        if (argClass == ArgFloat) value = static_cast<float>(value);
        return Formatted(format, value);
    }
    }
}

}  // namespace

// Finds the k-th '%' in the format row of message n and cuts the format there up to the next blank
// or '%'. In "%s %5d%ld", k = 2 gives "%5d" and k = 3 gives "%ld". The class follows from the last
// letter and an 'l' before it.
ArgumentClass TMessages::ArgFormat(unsigned n, std::string& spec, int k) const {
    spec.clear();
    if (n < ArgFormats.size()) {
        const std::string& formats = ArgFormats[n];
        int seen = 0;
        for (size_t i = 0; i < formats.size(); ++i) {
            if (formats[i] != '%' || ++seen < k) continue;
            const size_t end = formats.find_first_of(" %", i + 1);
            spec = formats.substr(i, end == std::string::npos ? std::string::npos : end - i);
            break;
        }
    }
    // With no row or too few formats the argument counts as text; a number then still appears,
    // through PlainText.
    if (spec.empty()) spec = "%s";
    const char last = spec.back();
    const bool longBefore = spec.size() >= 2 && spec[spec.size() - 2] == 'l';
    switch (last) {
    case 's': return ArgText;
    case 'c': return ArgChar;
    case 'd':
    case 'i':
    case 'o':
    case 'x':
    case 'X': return longBefore ? ArgLong : ArgInt;
    case 'u': return longBefore ? ArgUnsignedLong : ArgUnsigned;
    // These capitals are long without an 'l'. SafeConversion does not know them, so FormatPiece
    // writes such arguments as plain text.
    case 'D':
    case 'I':
    case 'O': return ArgLong;
    case 'e':
    case 'f':
    case 'g': return longBefore ? ArgDouble : ArgFloat;
    case 'E':
    case 'G': return ArgDouble;
    // The class of an unknown letter does not affect the output: FormatPiece acts only on ArgText
    // and ArgFloat.
    default: return ArgUnsignedLong;
    }
}

std::string TMessages::FormatArgument(unsigned n, int k, std::span<const MessageArg> args) const {
    // A placeholder without a matching argument vanishes from the text; args may therefore be
    // shorter than the message expects.
    if (k < 1 || static_cast<size_t>(k) > args.size()) return "";
    std::string spec;
    const ArgumentClass argClass = ArgFormat(n, spec, k);
    std::string piece = FormatPiece(spec, args[static_cast<size_t>(k) - 1], argClass);
    // Applies to numbers and plain texts alike, since a wide field or a large %f can exceed the
    // limit too.
    if (piece.size() > PieceLimit) piece.resize(PieceLimit);
    return piece;
}

char* TMessages::Get(unsigned n, std::initializer_list<MessageArg> args) {
    // The span borrows the list's array, which outlives this call.
    return Get(n, std::span<const MessageArg>(args.begin(), args.size()));
}

char* TMessages::Get(unsigned n, std::span<const MessageArg> args) {
    // Inclusions are expanded first, so placeholders that came from an included message are filled
    // as well, using the format row of n.
    const std::string source = Fetch(n);
    std::string text;
    text.reserve(source.size());
    for (size_t i = 0; i < source.size();) {
        const FormatCode code = ReadFormatCode(source, i);
        if (code.Kind == FormatCodeKind::Argument)
            text += FormatArgument(n, code.Argument, args);
        else if (code.Kind == FormatCodeKind::Conversion && Convert(std::string_view(source).substr(i)) != 0)
            text += External;
        else if (code.Kind == FormatCodeKind::Text)
            text += source[i];
        // Advances past the code in the source only, so placeholders inside an inserted argument
        // are not expanded. A conversion that yields nothing is skipped whole and leaves no trace.
        i += code.Length;
    }
    // Replaces the previous result, so pointers from earlier GetRaw or Get calls end here. The
    // markup pass then runs over the finished text, including what the arguments brought in.
    Buffer = std::move(text);
    if (!(Flags & MsgfKeepMarkup)) {
        ParseMarkup(Buffer.data());
        // ParseMarkup shortens the text in place, so the string's size has to be brought back to
        // the new NUL.
        Buffer.resize(std::strlen(Buffer.c_str()));
    }
    return Buffer.data();
}
