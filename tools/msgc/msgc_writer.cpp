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
        if (c < 0x80) follow = 0;
        else if (c >= 0xC2 && c <= 0xDF) follow = 1;
        else if (c >= 0xE0 && c <= 0xEF) follow = 2;
        else if (c >= 0xF0 && c <= 0xF4) follow = 3;
        else return false;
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

void DropLastLineBreak(std::string& text) {
    if (text.empty() || text.back() != '\n') return;
    text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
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

bool ParseSource(std::string_view source, std::vector<std::string>& texts, std::string& error) {
    texts.clear();
    const std::string converted = IsUtf8(source) ? rt::Utf8ToCp1252(source) : std::string(source);
    std::string_view rest = converted;
    bool inMessage = false;
    unsigned lineNumber = 0;
    while (!rest.empty()) {
        const size_t lf = rest.find('\n');
        const std::string_view line = rest.substr(0, lf);
        const std::string_view withBreak = rest.substr(0, lf == std::string_view::npos ? rest.size() : lf + 1);
        rest.remove_prefix(withBreak.size());
        ++lineNumber;
        unsigned long number = 0;
        if (MessageNumber(line, number)) {
            if (inMessage) DropLastLineBreak(texts.back());
            if (number < texts.size() || number > 1000000) {
                error = "line " + std::to_string(lineNumber) + ": message #" + std::to_string(number) +
                        " is out of order or too large";
                return false;
            }
            texts.resize(number + 1);
            inMessage = true;
            continue;
        }
        if (!inMessage) {
            if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
            error = "line " + std::to_string(lineNumber) + ": text before the first #N line";
            return false;
        }
        texts.back() += withBreak;
    }
    if (inMessage) DropLastLineBreak(texts.back());
    return true;
}

std::vector<std::string> ParseFormats(std::string_view text) {
    return rt::SplitLines(text);
}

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
