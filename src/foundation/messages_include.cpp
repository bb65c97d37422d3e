// Inclusions of other messages, redirections, and conversion lines from ".CNV" files.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/crypt.h"
#include "foundation/messages.h"
#include "foundation/messages_codes.h"
#include "platform/runtime/byte_order.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/text_pieces.h"

namespace {

constexpr int CatalogueOpenMode = IOF_BINARY | IOF_KEEP;

// Reads four little-endian bytes at an absolute position; on a failed seek or short read value
// keeps what it had.
bool ReadWord(TBFile& file, int64_t position, uint32_t& value) {
    uint8_t bytes[4];
    if (!file.Seek(position, SEEK_SET) || file.Read(bytes, 4, 1) != 4) return false;
    value = rt::LoadLe32(bytes);
    return true;
}

}  // namespace

std::string TMessages::Fetch(unsigned n) {
    // A copy, because GetRaw returns the shared buffer and a number-only inclusion below calls
    // GetRaw again while source is still being cut.
    const std::string source = GetRaw(n);
    const bool includes = source.find(InclusionCode) != std::string::npos;
    // In this mode the number replaces the text: message 12 shows as "#12", or "#12@" when it
    // holds inclusions.
    if (Flags & MsgfShowNumbers) return "#" + std::to_string(n) + (includes ? "@" : "");
    if (!includes) return source;

    std::string result;
    for (const FetchPiece& piece : CutForFetch(source)) {
        if (!piece.Inclusion) {
            result.append(source, piece.Begin, piece.End - piece.Begin);
            continue;
        }
        const MessageReference& ref = piece.Reference;
        if (ref.HasName) {
            const std::string name = ref.Name == "?" && !AltName.empty() ? AltName : ref.Name;
            const std::string folder = File ? File->Dir : "";
            // The sign decides: a number from 0 up inserts that message of the named file, while a
            // negative one adds no text and only sets AltName as a redirection target.
            if (ref.Number >= 0) {
                const std::string path = folder + "\\" + name + ".MSG";
                if (ReadExternal(path, ref.Number) != 0) result += External;
            } else {
                const std::string base = BaseName(File ? File->Name : "");
                AltName = name[0] == '.' ? std::string(File ? File->FullPath : "") + "\\" + name + "\\" + base + ".MSG"
                                         : name + "\\" + base + ".MSG";
            }
        } else if (ref.HasNumber) {
            // Uses GetRaw and not Fetch, which keeps the expansion to one level and rules out
            // endless recursion between messages that include each other.
            result += GetRaw(static_cast<unsigned>(ref.Number));
        }
    }
    // Needed for texts from ReadExternal, which come with their line ends as stored.
    if (!(Flags & MsgfKeepCrlf)) FixLineEnds(result);
    return result;
}

unsigned TMessages::Convert(std::string_view at) {
    if (at.size() < 3) return 0;
    // Skips the three characters of the code itself; the number then selects a record of the
    // ".CNV" file, and CnvLine, counted from 0, one line of it.
    const MessageReference ref = ReadMessageReference(at.substr(3));
    if (!ref.HasNumber) return 0;
    std::string name;
    if (ref.HasName)
        name = ref.Name == "?" && !AltName.empty() ? AltName : ref.Name;
    else
        name = BaseName(File ? File->Name : "");
    const std::string path = std::string(File ? File->Dir : "") + "\\" + name + ".CNV";
    if (ReadExternal(path, ref.Number) == 0) return 0;

    std::vector<std::string> lines = rt::SplitPieces(External, '\n');
    if (CnvLine < 0 || static_cast<size_t>(CnvLine) >= lines.size()) {
        // Cleared so that the whole record does not linger as if it were the chosen line.
        External.clear();
        return 0;
    }
    External = std::move(lines[static_cast<size_t>(CnvLine)]);
    // A line holding a CR loses its last character, wherever the CR stands.
    if (External.find('\r') != std::string::npos) External.pop_back();
    return static_cast<unsigned>(External.size());
}

// Works through a file object of its own, so the loaded catalogue's File and Buffer stay as they
// are. An empty message also returns 0, just like a failure.
unsigned TMessages::ReadExternal(std::string_view path, int n) {
    External.clear();
    // The name came from a message text: it must stay inside the program's data.
    if (!rt::IsConfined(path)) {
        ErrorBox(std::string(path).c_str(), -1);
        return 0;
    }
    TBFile file;
    if (!file.Open(path, CatalogueOpenMode, IOF_SHARE_DEFAULT)) {
        ErrorBox(std::string(path).c_str(), -1);
        return 0;
    }
    const int64_t size = file.Size();
    CatalogueHeader header{};
    if (n < 0 || !file.Seek(0, SEEK_SET) || file.Read(&header, sizeof header, 1) != sizeof header) return 0;
    uint32_t first = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    const int64_t table = header.TableOffset;
    // The first table entry is the offset of the first record, which lies right behind the table,
    // so it also tells the table's size.
    if (!ReadWord(file, table, first) || first < table + 4 || first > size) return 0;
    const int64_t entries = (first - table) / 4;
    // Record n ends where entry n + 1 points, so the last entry only closes a record. With the
    // table at 24 and first at 64 there are 10 entries, and n may be 0 to 8.
    if (int64_t{n} + 1 >= entries) return 0;
    if (!ReadWord(file, table + 4 * n, start) || !ReadWord(file, table + 4 * (n + 1), end)) return 0;
    // A record is its text, a NUL and a four-byte check sum, hence at least 5 bytes. The order
    // test comes first because the unsigned difference would wrap.
    if (end < start || end - start < 5 || end > size) return 0;

    const uint32_t textAndNul = end - start - 4;
    std::string record(textAndNul, '\0');
    uint32_t stored = 0;
    if (!file.Seek(start, SEEK_SET) || file.Read(record.data(), textAndNul, 1) != textAndNul ||
        !ReadWord(file, end - 4, stored))
        return 0;
    // The file's own key goes first; a file with key 0 is read with the key of this catalogue, and
    // if that is 0 too, the text is taken as it lies.
    const uint32_t key = header.Key != 0 ? header.Key : Key;
    if (key != 0) {
        TCrypt crypt(static_cast<int32_t>(key));
        // The closing NUL is stored unscrambled and stays out of the count.
        std::memcpy(record.data(), crypt.Scramble(record.data(), textAndNul - 1), textAndNul - 1);
    }
    record.resize(std::strlen(record.c_str()));
    // A Modulus of 0 turns the check off. On a mismatch the text is overwritten with 0xFF at the
    // same length and still returned, so the caller sees a non-zero result.
    if (Modulus != 0) {
        const uint32_t modulus = header.Key != 0 ? header.Key : Modulus;
        if (HashText(record.c_str(), modulus) != stored) std::fill(record.begin(), record.end(), '\xFF');
    }
    External = std::move(record);
    return static_cast<unsigned>(External.size());
}
