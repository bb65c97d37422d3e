// The journal's stored format, shared by the ring's reader and writer and by the tests:
// where its parts lie, the fields of a record and of a block, their encoding and check, and
// where a record goes in the ring. No I/O. The layout is written down at the top of
// isjournal_format.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

// The journal's parts.
constexpr int64_t IsAnchorAt = 0;
constexpr int64_t IsCheckpointAt = 4096;
constexpr int64_t IsProgressAt = 8192;
constexpr int64_t IsRingAt = 12288;
constexpr int64_t IsRingBytes = 512 * 1024;
constexpr int64_t IsRingEnd = IsRingAt + IsRingBytes;

// A record: its head, its entries, its check.
constexpr uint8_t IsRecordMagic[4] = {'O', 'I', 'J', '1'};
constexpr int IsRecordHead = 24;
constexpr int IsRecordStateAt = 4;
constexpr int IsRecordTotalAt = 8;
constexpr int IsRecordBeforeAt = 12;
constexpr int IsRecordAfterAt = 16;
constexpr int IsRecordCountAt = 20;
constexpr int IsEntryHead = 13;
constexpr int IsRecordCheck = 8;
constexpr uint8_t IsOldChangeState = 1;
constexpr uint8_t IsRingState = 4;
constexpr int IsNameEntry = 0;
// A journal is at most the nodes of one operation; a larger record is not ours.
constexpr uint32_t IsMaxRecord = 1u << 30;

// A block: a magic, a word (the files' counter), a position, a check over the first 16 bytes.
constexpr int IsBlockSize = 24;
constexpr int IsBlockWordAt = 4;
constexpr int IsBlockPositionAt = 8;
constexpr int IsBlockCheckAt = 16;
constexpr char IsCheckpointMagic[] = "OIJK";
constexpr char IsOldCheckpointMagic[] = "OIJC";  // an older build's: names no counter
constexpr char IsProgressMagic[] = "OIJP";

struct isjentry {
    int kind;
    int64_t offset;
    uint32_t length;
    const uint8_t* bytes;
};

// A whole ring record as read back.
struct isjrecord {
    int64_t position = 0;
    uint32_t before = 0;
    uint32_t after = 0;
    std::vector<uint8_t> bytes;

    int64_t end() const { return position + static_cast<int64_t>(bytes.size()); }
};

// What a checkpoint or progress block says: the files are at counter and the next record
// goes to position. A checkpoint of an older build names no counter.
struct isjplace {
    std::optional<uint32_t> counter;
    int64_t position = 0;
};

// The check of a record or a block, as the layout describes it, fed in pieces: every piece
// but the last a multiple of 8 bytes long.
class isjcheck {
public:
    isjcheck(uint64_t length, uint64_t seed);
    void add(const uint8_t* bytes, size_t length);
    uint64_t value() const { return h_ ^ (h_ >> 32); }

private:
    uint64_t h_;
};
uint64_t is_jcheck_of(const uint8_t* bytes, size_t length, uint64_t seed);

void is_jrec_start(std::vector<uint8_t>& record, uint8_t state, uint32_t before, uint32_t after);
void is_jrec_add(std::vector<uint8_t>& record, int kind, int64_t offset, const uint8_t* bytes, uint32_t length);
// Closes the record with its count and its check, seeded with its ring position.
void is_jrec_end(std::vector<uint8_t>& record, uint32_t count, uint64_t seed);
// The record's entries, or false when it is not a whole record for that seed (an entry
// for no file of the set makes none).
bool is_jrec_parse(const std::vector<uint8_t>& record, std::vector<isjentry>& entries, uint64_t seed);
// The head's fields (the head is IsRecordHead bytes), and a whole record's stored check.
inline bool is_jrec_magic(const uint8_t* head) { return std::memcmp(head, IsRecordMagic, 4) == 0; }
uint32_t is_jrec_total(const uint8_t* head);
uint32_t is_jrec_before(const uint8_t* head);
uint32_t is_jrec_after(const uint8_t* head);
uint64_t is_jrec_check(const uint8_t* record, size_t total);

std::array<uint8_t, IsBlockSize> is_jblock_make(const char* magic, uint32_t word, int64_t position);
// The block's place, or none when it is not a whole block with that magic.
std::optional<isjplace> is_jblock_take(const uint8_t* block, const char* magic);

// The ring counts positions without end; position p lies at IsRingAt + p % IsRingBytes.
int64_t is_ring_offset(int64_t position);
// What is left of position's lap, and the next lap's start.
int64_t is_lap_room(int64_t position);
int64_t is_next_lap(int64_t position);
// Where a record of size bytes goes when the ring's next position is tail.
int64_t is_ring_place(int64_t tail, size_t size);
