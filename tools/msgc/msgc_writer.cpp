#include "tools/msgc/msgc_writer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>

#include "foundation/crypt.h"
#include "foundation/messages_codes.h"
#include "platform/runtime/byte_order.h"
#include "platform/runtime/text.h"
#include "platform/runtime/text_pieces.h"
#include "tools/common/maker_files.h"
#include "tools/msgc/markup_check.h"

namespace msgc {
namespace {

constexpr uint32_t HeaderSize = 24;
constexpr uint32_t FormatChunkId = 0xFFFF0001u;
// More messages than any catalogue needs: a mistyped number must not make a file of gaps.
constexpr unsigned long MaxMessageNumber = 1000000;

// The digits of a "#N" line (blanks may follow N); empty for any other line.
std::string_view MessageDigits(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.size() < 2 || line[0] != '#') return {};
    for (size_t i = 1; i < line.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) return {};
    return line.substr(1);
}

// The message number of "#N" digits; false with the reason when it cannot follow the last.
bool MessageNumber(std::string_view digits, size_t next, unsigned long& number, std::string& error) {
    const size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
    const std::string shown(digits.substr(first));
    if (shown.size() > 7 || (number = std::stoul(shown)) > MaxMessageNumber) {
        error = "message #" + shown + " is too large: numbers go up to " + std::to_string(MaxMessageNumber);
        return false;
    }
    if (number < next) {
        error = "message #" + shown + " comes after #" + std::to_string(next - 1) + ": numbers ascend";
        return false;
    }
    return true;
}

// False with the line of the code the program would misread in message m.
bool CheckMessageMarkup(const Source& source, size_t m, SourceError& error) {
    std::string reason;
    const size_t at = MarkupFault(source.texts, m, reason);
    if (at == std::string_view::npos) return true;
    // An escaped line feed is no source line: the line is the one the code was written on.
    const std::vector<size_t>& starts = source.lineStarts[m];
    const auto after = std::upper_bound(starts.begin(), starts.end(), at);
    error = {source.lines[m] + static_cast<int>(after - starts.begin()),
             "message #" + std::to_string(m) + ": " + reason};
    return false;
}

// False with the line of the first code the program would misread. The messages a message
// includes are checked before it, so a fault of their own is named where it is written.
bool CheckMarkup(const Source& source, SourceError& error) {
    for (size_t m = 0; m < source.texts.size(); ++m) {
        for (const FetchPiece& piece : CutForFetch(source.texts[m])) {
            const MessageReference& ref = piece.Reference;
            const auto included = static_cast<size_t>(ref.Number);
            if (piece.Inclusion && !ref.HasName && ref.HasNumber && ref.Number >= 0 && included < source.texts.size() &&
                included != m && !CheckMessageMarkup(source, included, error))
                return false;
        }
        if (!CheckMessageMarkup(source, m, error)) return false;
    }
    return true;
}

// Why a line that begins with '#' starts no message. A non-breaking space, which editors put
// in for a blank and show as one, is named.
std::string NoMessageStart(std::string_view line, SourceEncoding encoding) {
    const std::string_view nonBreaking = encoding == SourceEncoding::Utf8 ? "\xC2\xA0" : "\xA0";
    std::string blanked(line);
    for (size_t at; (at = blanked.find(nonBreaking)) != std::string::npos;)
        blanked.replace(at, nonBreaking.size(), " ");
    if (const std::string_view digits = MessageDigits(blanked); !digits.empty() && blanked != line)
        return "\"#" + std::string(digits) +
               "\" is followed by a non-breaking space (U+00A0), which is no blank: write \"#N\" with nothing after "
               "the number but blanks and tabs";
    return "\"" + std::string(line.substr(0, 20)) +
           "\" is no message start: write \"#N\" with nothing but the number (a text line that begins with '#' is "
           "written \\#, an explanation begins with \"## \")";
}

constexpr const char* NulReason =
    "a text holds no NUL byte: the program's text ends there, and what follows it is lost";

// One text line in cp1252, its escapes replaced. False with the reason on a bad escape.
bool LineText(std::string_view line, SourceEncoding encoding, std::string& text, std::string& error) {
    const auto literal = [encoding](std::string_view run) {
        return encoding == SourceEncoding::Utf8 ? rt::Utf8ToCp1252(run) : std::string(run);
    };
    text.clear();
    if (line.find('\0') != std::string_view::npos) {
        error = NulReason;
        return false;
    }
    size_t runStart = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') continue;
        text += literal(line.substr(runStart, i - runStart));
        const char code = i + 1 < line.size() ? line[i + 1] : '\0';
        if (code == '\\' || code == '#') {
            text += code;
            i += 1;
        } else if (code == 'r') {
            text += '\r';
            i += 1;
        } else if (code == 'x' && i + 3 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i + 2])) &&
                   std::isxdigit(static_cast<unsigned char>(line[i + 3]))) {
            const char byte = static_cast<char>(std::stoi(std::string(line.substr(i + 2, 2)), nullptr, 16));
            if (byte == '\0') {
                error = NulReason;
                return false;
            }
            text += byte;
            i += 3;
        } else {
            const std::string escape = code == '\0' ? "\\ at the end of the line" : "\\" + std::string(1, code);
            error = "unknown escape " + escape + " (the escapes are \\\\ \\# \\r \\xHH; a backslash is written \\\\)";
            return false;
        }
        runStart = i + 1;
    }
    text += literal(line.substr(runStart));
    return true;
}

}  // namespace

std::string BuildCatalogue(const CatalogueSpec& spec) {
    const uint32_t count = static_cast<uint32_t>(spec.texts.size());
    std::string records;
    std::vector<uint32_t> offsets;
    const uint32_t tableEnd = HeaderSize + 4 * (count + 1);
    for (const std::string& text : spec.texts) {
        offsets.push_back(tableEnd + static_cast<uint32_t>(records.size()));
        records += spec.key != 0 ? PrepareScrambled(text, spec.key) : text;
        records += '\0';
        rt::AppendLe32(records, spec.modulus != 0 ? HashText(text.c_str(), spec.modulus) : 0);
    }
    offsets.push_back(tableEnd + static_cast<uint32_t>(records.size()));

    std::string out;
    out += static_cast<char>(spec.minor);
    out += static_cast<char>(spec.major);
    rt::AppendLe16(out, HeaderSize);
    rt::AppendLe32(out, static_cast<uint32_t>(spec.headerKey));
    rt::AppendLe32(out, spec.stamp);
    out.append(12, '\0');
    for (uint32_t offset : offsets) rt::AppendLe32(out, offset);
    out += records;
    if (spec.formats) {
        // Each format ends in '#'; one more field, ended by a NUL, follows, and the reader
        // ignores it.
        std::string data;
        for (const std::string& format : *spec.formats) data += format + "#";
        data += '\0';
        if (spec.headerKey != 0) data = PrepareScrambled(data, spec.headerKey);
        rt::AppendLe32(out, FormatChunkId);
        rt::AppendLe32(out, static_cast<uint32_t>(data.size()));
        out += data;
    }
    return out;
}

uint32_t CommonStamp() {
    using namespace std::chrono;
    const sys_days day = year{StampYear} / month{static_cast<unsigned>(StampMonth)} / 15;
    return static_cast<uint32_t>(duration_cast<seconds>((day + hours{12}).time_since_epoch()).count());
}

bool IsCommonCatalogue(std::string_view outPath) {
    const std::string stem = std::filesystem::path(outPath).stem().string();
    return stem.size() == 6 && std::equal(stem.begin(), stem.end(), "COMMON", [](char a, char b) {
               return std::toupper(static_cast<unsigned char>(a)) == b;
           });
}

bool ParseSource(std::string_view text, Source& out, SourceError& error, SourceEncoding encoding) {
    out = Source{};
    std::vector<std::string>& texts = out.texts;
    std::string source(text);
    if (encoding == SourceEncoding::Cp1252) {
        maker::DropByteOrderMark(source);
    } else {
        // Read as every maker reads its source, with the same words for what it refuses.
        std::string reason;
        if (const int bad = maker::PrepareUtf8Source(source, reason); bad != 0) {
            error = {bad, reason};
            return false;
        }
        if (const int foreign = maker::FirstLineOutsideCp1252(source, reason); foreign != 0) {
            error = {foreign, reason};
            return false;
        }
    }
    std::string_view rest = source;
    bool inMessage = false;
    // Whether the last text line ended in a line break of the source: the break in front of
    // the next "#N" is dropped, an escaped CR is kept.
    bool lastBreak = false;
    int lineNumber = 0;
    while (!rest.empty()) {
        const size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
        ++lineNumber;
        // A CR LF source gives the texts of its LF form.
        const bool lineBreak = lf != std::string_view::npos;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (const std::string_view digits = MessageDigits(line); !digits.empty()) {
            if (inMessage && lastBreak) texts.back().pop_back();
            unsigned long number = 0;
            std::string reason;
            if (!MessageNumber(digits, texts.size(), number, reason)) {
                error = {lineNumber, reason};
                return false;
            }
            texts.resize(number + 1);
            out.lines.resize(number + 1, 0);
            out.lineStarts.resize(number + 1);
            out.lines[number] = lineNumber;
            inMessage = true;
            lastBreak = false;
            continue;
        }
        if (!line.empty() && line[0] == '#' && (line.size() < 2 || line[1] != '#')) {
            error = {lineNumber, NoMessageStart(line, encoding)};
            return false;
        }
        if (!inMessage) {
            if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
            error = {lineNumber, "text before the first #N line"};
            return false;
        }
        std::string text;
        std::string reason;
        if (!LineText(line, encoding, text, reason)) {
            error = {lineNumber, reason};
            return false;
        }
        out.lineStarts.back().push_back(texts.back().size());
        texts.back() += text;
        if (lineBreak) texts.back() += '\n';
        lastBreak = lineBreak;
    }
    if (inMessage && lastBreak) texts.back().pop_back();
    return CheckMarkup(out, error);
}

std::vector<std::string> ParseFormats(std::string_view text) { return rt::SplitLines(text); }

}  // namespace msgc
