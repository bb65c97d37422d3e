// Catalogue loading, raw reads, check sums, in-memory copies and the file's argument formats.
//
// A catalogue file, little-endian, absolute offsets:
//   0        1          minor version          1  1  major version
//   2        2          T, start of the offset table (24)
//   4        4          text key: 0 plain, else the key the texts and formats are scrambled with
//   8        4          time stamp          12  12  reserved
//   T        4 (n + 1)  offsets: record i starts at entry i, entry n is the trailer;
//                       n + 1 = (entry 0 - T) / 4
//   entry i             record i: text, NUL, 32-bit check sum of the plain text
//   entry n  8          trailer chunk: id, size S; then S bytes. Id 0xFFFF0001 holds
//                       the argument formats, '#'-separated (NUL counts as '#'), one
//                       ignored field last, scrambled as one block under a text key
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/crypt.h"
#include "foundation/messages.h"
#include "platform/runtime/byte_order.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/text_pieces.h"

TMessages* CommonMessages = nullptr;
uint16_t MessageKey = 0;
CatalogueErrorBox ShowCatalogueErrorBox = nullptr;

namespace {

// Buffer gets this much room at load, so that shorter texts need no new allocation; longer ones
// still grow it.
constexpr size_t InitialBufferSize = 1024;
constexpr size_t MaxArgFormats = 1024;
constexpr size_t DefaultFontLimit = 20;
constexpr int CatalogueOpenMode = IOF_BINARY | IOF_KEEP;
// Far more than any product nests; a longer chain is refused like a loop.
constexpr size_t MaxRedirections = 16;

// A relative or drive-less path counts from the program's folder; "" without a program path.
std::string CompletePath(const std::string& shortPath) {
    // With the program at C:\App\Main.exe, "Msg\Box" becomes C:\App\Msg\Box.MSG. The folders are
    // simply joined, so the program's folder must end in a separator. A path with both drive and
    // root is returned as it stands, without gaining an extension.
    rt::PathParts parts = rt::SplitPath(shortPath);
    const bool rooted = !parts.dir.empty() && (parts.dir[0] == '\\' || parts.dir[0] == '/');
    if (rooted && !parts.drive.empty()) return shortPath;
    const std::string program = rt::ProgramPath();
    if (program.empty()) return "";
    const rt::PathParts own = rt::SplitPath(program);
    if (parts.drive.empty()) parts.drive = own.drive;
    if (!rooted) parts.dir = own.dir + parts.dir;
    if (parts.name.empty()) parts.name = own.name;
    if (parts.ext.empty()) parts.ext = ".MSG";
    return rt::MakePath(parts.drive, parts.dir, parts.name, parts.ext);
}

}  // namespace

// Opens the catalogue that has the program's name and folder but the extension .MSG. A constructor
// cannot return Load's result, so the caller learns of a failure from Status.
TMessages::TMessages(unsigned modulus) {
    const std::string program = rt::ProgramPath();
    if (program.empty()) {
        Status = MsgNoProgramPath;
        return;
    }
    const rt::PathParts own = rt::SplitPath(program);
    Load(rt::MakePath(own.drive, own.dir, own.name, ".MSG"), modulus);
}

TMessages::TMessages(std::string_view path, unsigned modulus) { Load(path, modulus); }

TMessages::~TMessages() { Close(); }

// Puts the object back to the closed state and drops the in-memory copies too. Path, Modulus and
// ArgFormats survive; LoadChain resets the last two itself.
void TMessages::Close() {
    File.reset();
    Buffer.clear();
    Offsets.clear();
    Checksums.clear();
    OverlayNumbers.clear();
    OverlayTexts.clear();
    HasOverlays = false;
    External.clear();
    Count = 0;
    Status = MsgClosed;
}

// Starts a fresh redirection chain and records the path as given, even when loading fails or a
// redirection leads elsewhere. A caller can therefore compare Path with the path it wants in order
// to decide on a reload.
bool TMessages::Load(std::string_view path, unsigned modulus) {
    // The path may point into this object.
    std::string given(path);
    std::vector<std::string> chain;
    const bool loaded = LoadChain(given, modulus, chain);
    Path = std::move(given);
    return loaded;
}

// Loads one file and calls itself when that file turns out to redirect. The early returns leave
// Status at something other than MsgLoaded, and chain holds the host paths visited so far.
bool TMessages::LoadChain(std::string_view path, unsigned modulus, std::vector<std::string>& chain) {
    Close();
    Count = 0;
    Modulus = modulus;
    Flags = 0;
    ArgFormats.clear();
    MaxRecord = 0;
    Version = Key = Stamp = 0;
    std::memset(Reserved, 0, sizeof Reserved);
    ChunkId = ChunkSize = 0;
    AltName.clear();
    PrimaryUnits = 1;
    CnvLine = 0;
    Buffer.reserve(InitialBufferSize);

    char shortPath[FilePathSize];
    const std::string asGiven(path);
    const uint32_t shortLength = rt::GetShortPathNameA(asGiven.c_str(), shortPath, sizeof shortPath);
    // Zero means failure, and a length that reaches the buffer size means the name did not fit, so
    // shortPath is unusable in both cases.
    if (shortLength == 0 || shortLength >= sizeof shortPath) {
        ErrorBox(asGiven.c_str(), -1);
        return false;
    }
    const std::string full = CompletePath(std::string(shortPath, shortLength));
    if (full.empty()) {
        Status = MsgNoProgramPath;
        return false;
    }
    // A redirection names its target in a text: it must stay inside the program's data and
    // must not lead back into the chain.
    const std::string host = rt::HostPath(full);
    if (!chain.empty()) {
        const bool seen = std::find(chain.begin(), chain.end(), host) != chain.end();
        if (seen || chain.size() > MaxRedirections || !rt::IsConfined(full)) return false;
    }
    chain.push_back(host);

    File = std::make_unique<TBFile>();
    if (File->Open(full, CatalogueOpenMode, IOF_SHARE_DEFAULT)) {
        // Status is set before the file is examined so that the steps below can withdraw it; the
        // test after them sees whether any did.
        Status = MsgLoaded;
        const int64_t size = File->Size();
        CatalogueHeader header{};
        if (ReadAt(&header, sizeof header, 0) != sizeof header) {
            RefuseMalformed();
        } else {
            // Minor version in the low byte, major in the next, table offset above: minor 2, major
            // 1 and T = 24 give 0x180102. CheckVersion relies on this layout.
            Version = static_cast<uint32_t>(header.MinorVersion) | static_cast<uint32_t>(header.MajorVersion) << 8 |
                      static_cast<uint32_t>(header.TableOffset) << 16;
            Key = header.Key;
            Stamp = header.Stamp;
            std::memcpy(Reserved, header.Reserved, sizeof Reserved);
            ReadTable(header.TableOffset, size);
        }
        if (Status == MsgLoaded) {
            HasOverlays = true;
            // Only a catalogue with a single record can redirect. AltName was cleared above, so a
            // name found after Fetch(0) comes from that record.
            if (Count == 1) {
                Fetch(0);
                if (!AltName.empty()) {
                    // The copy is needed because LoadChain clears AltName before it copies its
                    // path argument. The target is loaded with modulus 0, so Modulus is 0 after a
                    // redirection until the caller sets it.
                    const std::string target = AltName;
                    return LoadChain(target, 0, chain);
                }
            }
        }
    } else {
        File.reset();
    }
    // These also run after a failed open: without a File, FindChunk gives up and ArgFormats stays
    // empty, while the markup defaults still get defined values.
    LoadArgFormats();
    SetFont(0, 0, 8, "MS Sans Serif");
    return Status == MsgLoaded;
}

// Derives the record count from the first offset, then checks each record's bounds and collects
// its check sum. With T = 24 and a first offset of 36 there are (36 - 24) / 4 = 3 entries, hence
// two records and the trailer.
void TMessages::ReadTable(uint32_t tableOffset, int64_t fileSize) {
    uint8_t entry[4];
    if (ReadAt(entry, 4, tableOffset) != 4) {
        RefuseMalformed();
        return;
    }
    const uint32_t first = rt::LoadLe32(entry);
    // At least one entry must fit before the first record. The sum is taken in 64 bits so that an
    // offset near the top of the range cannot wrap, and the file size limits the table allocated
    // below.
    if (first < static_cast<uint64_t>(tableOffset) + 4 || first > fileSize) {
        RefuseMalformed();
        return;
    }
    const uint32_t entries = (first - tableOffset) / 4;
    std::vector<uint8_t> table(static_cast<size_t>(entries) * 4);
    if (ReadAt(table.data(), table.size(), tableOffset) != table.size()) {
        RefuseMalformed();
        return;
    }
    Offsets.resize(entries);
    for (uint32_t i = 0; i < entries; ++i) Offsets[i] = rt::LoadLe32(&table[i * 4]);
    Count = entries - 1;
    Checksums.reserve(Count);
    for (uint32_t i = 0; i < Count; ++i) {
        if (Offsets[i] > Offsets[i + 1]) {
            Status = MsgBadTable;
            Count = 0;
            Checksums.clear();
            return;
        }
        const uint32_t record = Offsets[i + 1] - Offsets[i];
        // Five bytes is the record of an empty text: its NUL and the check sum. GetRaw subtracts 5
        // without testing, so it depends on this lower limit.
        if (record < 5 || Offsets[i + 1] > fileSize || ReadAt(entry, 4, Offsets[i + 1] - 4) != 4) {
            RefuseMalformed();
            return;
        }
        Checksums.push_back(rt::LoadLe32(entry));
        MaxRecord = std::max(MaxRecord, record);
    }
}

// Drops table and file together with Count, so later reads find nothing to work on and texts come
// from DefaultText.
void TMessages::RefuseMalformed() {
    Status = MsgBadTable;
    Count = 0;
    Offsets.clear();
    Checksums.clear();
    File.reset();
}

// Returns 0 without a file or after a failed seek. Callers compare the result with the full count,
// so a short read counts as failure.
size_t TMessages::ReadAt(void* buffer, size_t count, int64_t position) {
    if (!File || !File->Seek(position, SEEK_SET)) return 0;
    return File->Read(buffer, count, 1);
}

const char* TMessages::DefaultText(unsigned) const { return ""; }

// For a stored record this includes the NUL and the check sum, so "OK" gives 7; for a number out
// of range it is the bare length of the default text.
unsigned TMessages::Length(unsigned n) const {
    if (n >= Count) return static_cast<unsigned>(std::strlen(DefaultText(n)));
    return Offsets[n + 1] - Offsets[n];
}

// Fetches a text from the defaults, the in-memory copies or the file, in that order. The result
// lies in Buffer and lasts only until the next call that refills it; a failed read gives an empty
// text.
char* TMessages::GetRaw(unsigned n) {
    Buffer.clear();
    if (n >= Count) {
        Buffer = DefaultText(n);
    } else if (auto held = std::find(OverlayNumbers.begin(), OverlayNumbers.end(), n); held != OverlayNumbers.end()) {
        Buffer = OverlayTexts[held - OverlayNumbers.begin()];
    } else {
        const uint32_t record = Length(n);
        const uint32_t textLength = record - 5;
        Buffer.resize(record);
        if (ReadAt(Buffer.data(), record, Offsets[n]) != record) {
            Buffer.clear();
        } else {
            // Only the text bytes are scrambled, so a 12-byte record has 7 of them treated here
            // while its NUL and check sum stay untouched.
            if (Key != 0) {
                TCrypt crypt(static_cast<int32_t>(Key));
                std::memcpy(Buffer.data(), crypt.Scramble(Buffer.data(), textLength), textLength);
            }
            // Cuts at the first NUL, which also removes the terminator and the check sum from the
            // end of the record.
            Buffer.resize(std::strlen(Buffer.substr(0, textLength).c_str()));
            // The sum covers the text with its CRs, so it is tested before FixLineEnds. On a
            // mismatch the length stays and each character becomes 0xFF.
            if (Modulus != 0 && HashText(Buffer.c_str(), Modulus) != Checksums[n])
                std::fill(Buffer.begin(), Buffer.end(), '\xFF');
        }
    }
    if (!(Flags & MsgfKeepCrlf)) FixLineEnds(Buffer);
    return Buffer.data();
}

// Compacts in place, dropping a CR only when an LF follows directly: "a\r\nb" shrinks to "a\nb", a
// lone CR stays, and "\r\r\n" becomes "\r\n".
void TMessages::FixLineEnds(std::string& text) {
    size_t out = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        text[out++] = text[i];
    }
    text.resize(out);
}

bool TMessages::IsCorrupt(unsigned n) {
    if (Modulus == 0) return false;
    const uint8_t saved = Flags;
    // Line ends must stay as stored, since the check sum was made over them. The caller's flags
    // are put back right after the read.
    Flags = MsgfKeepCrlf;
    const uint32_t sum = HashText(GetRaw(n), Modulus);
    Flags = saved;
    const uint32_t stored = n < Checksums.size() ? Checksums[n] : 0;
    return sum != stored;
}

int TMessages::CountCorrupt() {
    int corrupt = 0;
    for (unsigned n = 0; n < Count; ++n) corrupt += IsCorrupt(n) ? 1 : 0;
    return corrupt;
}

// Copies the text as GetRaw delivers it under the present Modulus and Flags. GetRaw does not check
// a held copy again, so Modulus must be set before the copy is made.
bool TMessages::AddOverlay(unsigned n) {
    if (!HasOverlays || std::find(OverlayNumbers.begin(), OverlayNumbers.end(), n) != OverlayNumbers.end())
        return false;
    std::string text = GetRaw(n);
    OverlayTexts.push_back(std::move(text));
    OverlayNumbers.push_back(n);
    return true;
}

int TMessages::AddAllOverlays() {
    int added = 0;
    for (unsigned n = 0; n < Count; ++n) added += AddOverlay(n) ? 1 : 0;
    return added;
}

bool TMessages::RemoveOverlay(unsigned n) {
    const auto held = std::find(OverlayNumbers.begin(), OverlayNumbers.end(), n);
    if (held == OverlayNumbers.end()) return false;
    // The two vectors run in parallel, so the same index leaves both. The text goes first, while
    // held is still valid for working out that index.
    OverlayTexts.erase(OverlayTexts.begin() + (held - OverlayNumbers.begin()));
    OverlayNumbers.erase(held);
    return true;
}

int TMessages::RemoveAllOverlays() {
    int removed = 0;
    while (!OverlayNumbers.empty()) removed += RemoveOverlay(OverlayNumbers.back()) ? 1 : 0;
    return removed;
}

// Replaces the formats with a table that must end in a null pointer; a null table leaves the
// present ones alone.
void TMessages::SetArgFormatTable(const char* const* table) {
    if (table == nullptr) return;
    ArgFormats.clear();
    for (; *table != nullptr; ++table) ArgFormats.emplace_back(*table);
}

// Looks at the one chunk behind the last record. ChunkId and ChunkSize are stored even when the id
// differs from the one wanted.
bool TMessages::FindChunk(uint32_t id) {
    if (!File || Count >= Offsets.size()) return false;
    uint8_t header[8];
    if (ReadAt(header, sizeof header, Offsets[Count]) != sizeof header) return false;
    ChunkId = rt::LoadLe32(header);
    ChunkSize = rt::LoadLe32(header + 4);
    return ChunkId == id;
}

bool TMessages::LoadArgFormats() {
    ArgFormats.clear();
    if (!FindChunk(ArgFormatChunkId)) return false;
    const int64_t dataStart = static_cast<int64_t>(Offsets[Count]) + 8;
    // The size comes from the file, so it is held against the bytes that remain before memory is
    // taken for it.
    if (static_cast<int64_t>(ChunkSize) > File->Size() - dataStart) return false;
    std::string data(ChunkSize, '\0');
    if (ReadAt(data.data(), data.size(), dataStart) != data.size()) return false;
    if (Key != 0) {
        TCrypt crypt(static_cast<int32_t>(Key));
        data.assign(crypt.Scramble(data.data(), ChunkSize), ChunkSize);
    }
    // Must follow the unscrambling, because separators can be recognised only in plain text.
    // "%s#%d#x" then yields three fields, and dropping the last leaves "%s" and "%d".
    std::replace(data.begin(), data.end(), '\0', '#');
    // Empty fields between separators count, a final empty one does not; the last field
    // is not a format.
    std::vector<std::string> fields = rt::SplitPieces(data, '#');
    if (!fields.empty()) fields.pop_back();
    if (fields.size() > MaxArgFormats) fields.resize(MaxArgFormats);
    ArgFormats = std::move(fields);
    return true;
}

bool TMessages::CheckVersion(int major, int minor) {
    const int fileMinor = static_cast<int>(Version & 0xFF);
    const int fileMajor = static_cast<int>((Version >> 8) & 0xFF);
    if (fileMajor == major && fileMinor == minor) return true;
    char caption[FileNameSize + 32];
    std::snprintf(caption, sizeof caption, "%s %d.%d", File ? File->Name : "", fileMajor, fileMinor);
    ErrorBox(caption, static_cast<int>(rt::ERROR_INVALID_DATA));
    return false;
}

void TMessages::ErrorBox(const char* caption, int code) {
    if (!ShowErrors || ShowCatalogueErrorBox == nullptr) return;
    // A negative code asks for the system's last error, which is read before any further call can
    // change it.
    const uint32_t error = code < 0 ? rt::GetLastError() : static_cast<uint32_t>(code);
    const std::string text = rt::SystemErrorText(error);
    ShowCatalogueErrorBox(text.c_str(), caption != nullptr ? caption : "");
}

void TMessages::SetFont(int style, int colour, int size, const char* fontName) {
    DefaultStyle = style;
    DefaultColour = colour;
    DefaultSize = size;
    // A null name counts as empty, and names are cut to 20 characters.
    DefaultFont = std::string(fontName != nullptr ? fontName : "").substr(0, DefaultFontLimit);
}

// Cuts at the last dot, so "a.b.msg" gives "a.b"; without a dot the result is empty. Folders in
// the name are kept.
std::string TMessages::BaseName(std::string_view fileName) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return "";
    return std::string(fileName.substr(0, std::min<size_t>(dot, 255)));
}
