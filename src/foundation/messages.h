// A message catalogue: numbered texts of a ".MSG" file (scrambled, check-summed), read one
// at a time, with argument formats, inclusions, conversions and markup segments.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/bfile.h"

// One argument of TMessages::Get. "long" arguments are 32-bit: pass int32_t or uint32_t.
// Texts are copied when the argument is made, so an earlier result of the same catalogue
// may be passed.
class MessageArg {
public:
    MessageArg(int value) : Value(static_cast<int32_t>(value)) {}
    MessageArg(unsigned value) : Value(static_cast<uint32_t>(value)) {}
    MessageArg(double value) : Value(value) {}
    MessageArg(const char* text) : Value(std::string(text != nullptr ? text : "")) {}
    MessageArg(std::string_view text) : Value(std::string(text)) {}
    MessageArg(const std::string& text) : Value(text) {}

    std::variant<int32_t, uint32_t, double, std::string> Value;
};

// What a conversion asks the caller to pass.
enum ArgumentClass : int {
    ArgText = 0,
    ArgChar = 1,
    ArgInt = 2,
    ArgUnsigned = 3,
    ArgLong = 4,
    ArgUnsignedLong = 5,
    ArgFloat = 6,
    ArgDouble = 7,
};

// TMessages::Status.
inline constexpr int MsgLoaded = 0;
inline constexpr int MsgClosed = 1;
inline constexpr int MsgNoProgramPath = 2;
inline constexpr int MsgBadTable = 3;  // offsets decrease, or the file is malformed

// TMessages::Flags.
inline constexpr uint8_t MsgfKeepMarkup = 0x1;
inline constexpr uint8_t MsgfKeepCrlf = 0x2;
inline constexpr uint8_t MsgfShowNumbers = 0x4;

// Id of the trailer chunk that holds the argument formats.
inline constexpr uint32_t ArgFormatChunkId = 0xFFFF0001u;

// The fixed part at the start of every catalogue file, little-endian; read as it lies.
struct CatalogueHeader {
    uint8_t MinorVersion;
    uint8_t MajorVersion;
    uint16_t TableOffset;
    uint32_t Key;
    uint32_t Stamp;
    uint8_t Reserved[12];
};
static_assert(sizeof(CatalogueHeader) == 24);
static_assert(offsetof(CatalogueHeader, TableOffset) == 2);
static_assert(offsetof(CatalogueHeader, Key) == 4);
static_assert(offsetof(CatalogueHeader, Stamp) == 8);
static_assert(offsetof(CatalogueHeader, Reserved) == 12);
static_assert(std::endian::native == std::endian::little, "catalogue headers are read in place");

class TMessages {
public:
    // The catalogue beside the program (its path with ".MSG"); the system loads the real
    // one afterwards.
    explicit TMessages(unsigned modulus = 0);
    TMessages(std::string_view path, unsigned modulus);
    ~TMessages();
    TMessages(const TMessages&) = delete;
    TMessages& operator=(const TMessages&) = delete;

    // Loading, raw reads, check sums and in-memory copies.
    bool Load(std::string_view path, unsigned modulus);
    void Close();
    // The stored text, unscrambled and checked, CR LF made LF unless MsgfKeepCrlf. Lives in
    // the catalogue's buffer until the next read.
    char* GetRaw(unsigned n);
    const char* DefaultText(unsigned n) const;
    // Record length (text + 5) of a message of the file, else 0.
    unsigned Length(unsigned n) const;
    bool IsCorrupt(unsigned n);
    int CountCorrupt();
    bool AddOverlay(unsigned n);
    int AddAllOverlays();
    bool RemoveOverlay(unsigned n);
    int RemoveAllOverlays();
    // A table of formats ended by a null entry replaces the file's own; null changes nothing.
    void SetArgFormatTable(const char* const* table);
    bool LoadArgFormats();
    bool FindChunk(uint32_t id);
    bool CheckVersion(int major, int minor);
    void ErrorBox(const char* caption, int code);
    void SetFont(int style, int colour, int size, const char* fontName);

    // Formatting.
    // Message n with placeholders %1 .. %F replaced by the arguments, inclusions and
    // conversions expanded and the markup parsed out (unless MsgfKeepMarkup). Lives in the
    // catalogue's buffer until the next read.
    char* Get(unsigned n, std::initializer_list<MessageArg> args = {});
    char* Get(unsigned n, std::span<const MessageArg> args);
    // The raw text with one level of inclusions expanded.
    std::string Fetch(unsigned n);
    ArgumentClass ArgFormat(unsigned n, std::string& spec, int k) const;
    // At "%#[...]": length of the chosen conversion line, placed in External; 0 for none.
    unsigned Convert(std::string_view at);
    // Message n of another catalogue file into External; 0 on failure.
    unsigned ReadExternal(std::string_view path, int n);

    // Markup.
    // Removes the codes from the text in place and records its segments.
    char* ParseMarkup(char* text);
    const char* SegmentFont(unsigned position) const;
    int SegmentColour(unsigned position) const;
    int SegmentStyle(unsigned position) const;
    static int Power(int base, int exponent);

    static std::string BaseName(std::string_view fileName);
    static void FixLineEnds(std::string& text);

    // Segments of the text last parsed, in the order of their "%[".
    std::vector<unsigned> SegStarts;
    std::vector<unsigned> SegLengths;
    std::vector<unsigned> SegAttrs;  // bits 0-3 style, bits 4-7 colour code
    std::vector<std::string> SegFonts;

    std::unique_ptr<TBFile> File;
    // The path given to the last Load (before any redirection).
    std::string Path;
    uint32_t Version = 0;
    uint32_t Key = 0;
    uint32_t Stamp = 0;
    uint8_t Reserved[12] = {};
    uint32_t ChunkId = 0;
    uint32_t ChunkSize = 0;
    // Output of GetRaw and Get; always ends in a NUL.
    std::string Buffer;
    // What "?" stands for in inclusions and conversions; during loading, a redirection target.
    std::string AltName;
    std::string External;
    std::vector<uint32_t> Offsets;
    int Status = MsgClosed;
    uint8_t ShowErrors = 0;
    // The argument-format table in use: the file's own or the caller's.
    std::vector<std::string> ArgFormats;
    uint32_t MaxRecord = 0;
    uint32_t Count = 0;
    uint32_t Modulus = 0;
    uint8_t Flags = 0;
    std::vector<uint32_t> Checksums;
    bool HasOverlays = false;
    std::vector<unsigned> OverlayNumbers;
    std::vector<std::string> OverlayTexts;
    int DefaultStyle = 0;
    int DefaultColour = 0;
    int DefaultSize = 8;
    std::string DefaultFont = "MS Sans Serif";
    uint8_t PrimaryUnits = 1;
    int CnvLine = 0;

private:
    bool LoadChain(std::string_view path, unsigned modulus, std::vector<std::string>& chain);
    void ReadTable(uint32_t tableOffset, int64_t fileSize);
    void RefuseMalformed();
    size_t ReadAt(void* buffer, size_t count, int64_t position);
    std::string FormatArgument(unsigned n, int k, std::span<const MessageArg> args) const;
};

// The COMMON catalogue of the current language, made by the main window before the first form.
extern TMessages* CommonMessages;
// The COMMON catalogue's header key, which the step catalogues receive after loading.
extern uint16_t MessageKey;
// Where a catalogue with ShowErrors set shows an error box: the system's text for the error,
// and the file as caption. orv_foundation installs the system's box; with the core alone,
// nothing is shown.
using CatalogueErrorBox = void (*)(const char* text, const char* caption);
extern CatalogueErrorBox ShowCatalogueErrorBox;
