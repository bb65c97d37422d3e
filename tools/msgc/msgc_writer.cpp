#include "tools/msgc/msgc_writer.h"

#include <cctype>
#include <fstream>

#include "foundation/crypt.h"
#include "platform/runtime/byte_order.h"
#include "platform/runtime/text.h"
#include "platform/runtime/text_pieces.h"

namespace msgc {
namespace {

constexpr uint32_t HeaderSize = 24;
constexpr uint32_t FormatChunkId = 0xFFFF0001u;

bool IsUtf8(std::string_view text) {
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
        if (follow > 0 && i + follow >= text.size()) return false;
        for (size_t k = 1; k <= follow; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += follow + 1;
    }
    return true;
}

// "#N" alone on its line (a CR before the LF allowed).
bool MessageNumber(std::string_view line, unsigned long& number) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() < 2 || line[0] != '#' || line.size() > 10) return false;
    number = 0;
    for (size_t i = 1; i < line.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) return false;
        number = number * 10 + static_cast<unsigned long>(line[i] - '0');
    }
    return true;
}

// First line (from 1) that holds a byte sequence that is not UTF-8.
unsigned FirstBadUtf8Line(std::string_view text) {
    unsigned number = 1;
    for (std::string_view rest = text; !rest.empty(); ++number) {
        const size_t lf = rest.find('\n');
        if (!IsUtf8(rest.substr(0, lf))) return number;
        if (lf == std::string_view::npos) break;
        rest.remove_prefix(lf + 1);
    }
    return number;
}

// One text line in cp1252. A line that begins with '\' is escaped: the text after that '\',
// with \\, \#, \r and \xHH giving their bytes. False with the reason on a bad escape.
bool LineText(std::string_view line, SourceEncoding encoding, std::string& text, std::string& error) {
    const auto literal = [encoding](std::string_view run) {
        return encoding == SourceEncoding::Utf8 ? rt::Utf8ToCp1252(run) : std::string(run);
    };
    if (line.empty() || line.front() != '\\') {
        text = literal(line);
        return true;
    }
    text.clear();
    size_t runStart = 1;
    for (size_t i = 1; i < line.size(); ++i) {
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
            text += static_cast<char>(std::stoi(std::string(line.substr(i + 2, 2)), nullptr, 16));
            i += 3;
        } else {
            error = "unknown escape (use \\\\, \\#, \\r or \\xHH)";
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

bool ParseSource(std::string_view source, std::vector<std::string>& texts, std::string& error,
                 SourceEncoding encoding) {
    texts.clear();
    if (encoding == SourceEncoding::Utf8 && !IsUtf8(source)) {
        error = "line " + std::to_string(FirstBadUtf8Line(source)) +
                ": not UTF-8 (write other bytes as \\xHH or give --cp1252)";
        return false;
    }
    std::string_view rest = source;
    bool inMessage = false;
    // Bytes of the source's own line break after the last text line: the break in front of
    // the next "#N" is dropped, an escaped CR is kept.
    size_t lastBreak = 0;
    unsigned lineNumber = 0;
    const auto where = [&lineNumber] { return "line " + std::to_string(lineNumber) + ": "; };
    while (!rest.empty()) {
        const size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
        ++lineNumber;
        std::string lineBreak = lf == std::string_view::npos ? "" : "\n";
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            lineBreak.insert(0, "\r");
        }
        unsigned long number = 0;
        if (MessageNumber(line, number)) {
            if (inMessage) texts.back().resize(texts.back().size() - lastBreak);
            if (number < texts.size() || number > 1000000) {
                error = where() + "message #" + std::to_string(number) + " is out of order or too large";
                return false;
            }
            texts.resize(number + 1);
            inMessage = true;
            lastBreak = 0;
            continue;
        }
        if (!inMessage) {
            if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
            error = where() + "text before the first #N line";
            return false;
        }
        std::string text;
        if (!LineText(line, encoding, text, error)) {
            error = where() + error;
            return false;
        }
        texts.back() += text + lineBreak;
        lastBreak = lineBreak.size();
    }
    if (inMessage) texts.back().resize(texts.back().size() - lastBreak);
    return true;
}

std::vector<std::string> ParseFormats(std::string_view text) { return rt::SplitLines(text); }

bool WriteFileBytes(const std::string& hostPath, std::string_view bytes, std::string& error) {
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        error = "cannot write " + hostPath;
        return false;
    }
    return true;
}

}  // namespace msgc
