// The journal's stored format.
//
// N.jnl, beside the index file; its integers are big-endian (the check's words are read
// little-endian, below):
//   0      the anchor record: a reorganisation's intent (state 2 building a copy, 3 swapping
//          it in), or a change an older build left there (state 1); done at state 0
//   4096   the checkpoint block: records before its position are in the files on disk
//          (synced first when power-loss durability is on), which are at its counter
//   8192   the progress block, written once a record is applied: the update counter the
//          files are at, and the position of the next record
//   12288  the ring of write operations' records, 512 KiB
// A record:
//   0      4  "OIJ1"
//   4      1  state: 0 done; 1, 2, 3 anchors (above); 4 a write's after-images in the ring
//   5      3  0
//   8      4  total length T, the check included
//   12     4  update counter before the change
//   16     4  update counter after it
//   20     4  entry count
//   24        entries: kind (1), offset (8), length L (4), L bytes; the kind is the file the
//             bytes go to (1 index, 2 data); kind 0, first in an intent, is the copy's name;
//             a record with any other kind is not whole
//   T-8    8  check over bytes 8 .. T-9, seeded with the record's ring position (0 for the
//             anchor)
// A block: 24 bytes in a page of its own, so that a torn write of one cannot take the other
// along: a magic (4), a word (4, the files' counter), a position (8; its top two bits are
// not part of it), and at 16 the check (8) over bytes 0 .. 15, seeded with 0. The
// checkpoint's magic is "OIJK"; an older build's checkpoint, "OIJC", names no counter. The
// progress block's is "OIJP".
//
// The check of the n bytes it covers (T - 16 of a record, from its byte 8; 16 of a block),
// with the seed s (a record's ring position, 0 for the anchor and the blocks), in 64-bit
// arithmetic that wraps:
//   h = 0x9E3779B97F4A7C15 ^ n ^ (s * 0xFF51AFD7ED558CCD)
//   for each whole 8-byte word w, read little-endian:  h = (h ^ w) * 0x100000001B3;
//                                                      h ^= h >> 29
//   for each byte b left over (fewer than 8):          h = (h ^ b) * 0x100000001B3
//   check = h ^ (h >> 32), stored big-endian
// The words are little-endian because the machines that wrote today's journals read them
// so; a reader of another byte order gets the same check by reading them the same way. A
// record's check leaves out its first 8 bytes, the magic and the state byte with its
// padding: an anchor is marked done by writing its state byte alone, one byte that no torn
// write can split, where a state inside the check would have to be written together with
// the check and a write torn between them would leave an intent that is neither whole nor
// done. The magic is tested on its own, and a take-back wipes the whole head with it. The
// seed is what tells a record from an older lap's left at the same place.
//
// The ring counts positions from 0 without end: position p lies at 12288 + p % 512 KiB. A
// record goes where the one before it ended, or at the next lap's start when it does not
// fit the rest of the lap; only a record larger than a lap runs past the ring's end, from a
// lap's start. A record counts only where that order puts it right after the last record
// the files reflect: the first one after the checkpoint starts at the checkpoint's position
// and chains from its counter, each next one starts where the one before ended and chains
// from its counter after. A record of another writer that merely ends at the files' counter
// is not the one they reflect. An older build's journal is read as that build read it, once
// (isjournal_open.cpp); the next checkpoint is written in this layout. The ring's reader and
// writer are isjournal_reader.cpp and isjournal_writer.cpp.
#include "isam/isjournal_format.h"

#include "isam/isops.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint64_t CheckStart = 0x9E3779B97F4A7C15ull;
constexpr uint64_t SeedFactor = 0xFF51AFD7ED558CCDull;
constexpr uint64_t Prime = 0x100000001B3ull;

void put_be64(uint8_t* p, uint64_t v) {
    is_put_be32(p, static_cast<uint32_t>(v >> 32));
    is_put_be32(p + 4, static_cast<uint32_t>(v));
}

uint64_t get_be64(const uint8_t* p) { return (static_cast<uint64_t>(is_get_be32(p)) << 32) | is_get_be32(p + 4); }

uint64_t get_le64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

}  // namespace

isjcheck::isjcheck(uint64_t length, uint64_t seed) : h_(CheckStart ^ length ^ (seed * SeedFactor)) {}

void isjcheck::add(const uint8_t* bytes, size_t length) {
    uint64_t h = h_;
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        h = (h ^ get_le64(bytes + i)) * Prime;
        h ^= h >> 29;
    }
    for (; i < length; ++i) h = (h ^ bytes[i]) * Prime;
    h_ = h;
}

uint64_t is_jcheck_of(const uint8_t* bytes, size_t length, uint64_t seed) {
    isjcheck check(length, seed);
    check.add(bytes, length);
    return check.value();
}

void is_jrec_start(std::vector<uint8_t>& record, uint8_t state, uint32_t before, uint32_t after) {
    record.assign(IsRecordHead, 0);
    std::memcpy(record.data(), IsRecordMagic, 4);
    record[IsRecordStateAt] = state;
    is_put_be32(record.data() + IsRecordBeforeAt, before);
    is_put_be32(record.data() + IsRecordAfterAt, after);
}

void is_jrec_add(std::vector<uint8_t>& record, int kind, int64_t offset, const uint8_t* bytes, uint32_t length) {
    size_t at = record.size();
    record.resize(at + IsEntryHead + length);
    uint8_t* p = record.data() + at;
    p[0] = static_cast<uint8_t>(kind);
    put_be64(p + 1, static_cast<uint64_t>(offset));
    is_put_be32(p + 9, length);
    if (length) std::memcpy(p + IsEntryHead, bytes, length);
}

void is_jrec_end(std::vector<uint8_t>& record, uint32_t count, uint64_t seed) {
    is_put_be32(record.data() + IsRecordCountAt, count);
    size_t total = record.size() + IsRecordCheck;
    is_put_be32(record.data() + IsRecordTotalAt, static_cast<uint32_t>(total));
    uint64_t check = is_jcheck_of(record.data() + IsRecordTotalAt, record.size() - IsRecordTotalAt, seed);
    record.resize(total);
    put_be64(record.data() + total - IsRecordCheck, check);
}

uint32_t is_jrec_total(const uint8_t* head) { return is_get_be32(head + IsRecordTotalAt); }
uint32_t is_jrec_before(const uint8_t* head) { return is_get_be32(head + IsRecordBeforeAt); }
uint32_t is_jrec_after(const uint8_t* head) { return is_get_be32(head + IsRecordAfterAt); }
uint64_t is_jrec_check(const uint8_t* record, size_t total) { return get_be64(record + total - IsRecordCheck); }

bool is_jrec_parse(const std::vector<uint8_t>& record, std::vector<isjentry>& entries, uint64_t seed) {
    if (record.size() < IsRecordHead + IsRecordCheck || !is_jrec_magic(record.data())) return false;
    size_t total = is_jrec_total(record.data());
    if (total != record.size()) return false;
    if (is_jcheck_of(record.data() + IsRecordTotalAt, total - IsRecordTotalAt - IsRecordCheck, seed) !=
        is_jrec_check(record.data(), total))
        return false;
    uint32_t count = is_get_be32(record.data() + IsRecordCountAt);
    size_t at = IsRecordHead;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + IsEntryHead > total - IsRecordCheck) return false;
        const uint8_t* p = record.data() + at;
        isjentry e{p[0], static_cast<int64_t>(get_be64(p + 1)), is_get_be32(p + 9), p + IsEntryHead};
        if (e.kind != IsNameEntry && e.kind != IskIndex && e.kind != IskData) return false;
        at += IsEntryHead;
        if (e.length > total - IsRecordCheck - at || e.offset < 0 || e.offset > (int64_t{1} << 46)) return false;
        at += e.length;
        entries.push_back(e);
    }
    return at == total - IsRecordCheck;
}

std::array<uint8_t, IsBlockSize> is_jblock_make(const char* magic, uint32_t word, int64_t position) {
    std::array<uint8_t, IsBlockSize> block{};
    std::memcpy(block.data(), magic, 4);
    is_put_be32(block.data() + IsBlockWordAt, word);
    put_be64(block.data() + IsBlockPositionAt, static_cast<uint64_t>(position));
    put_be64(block.data() + IsBlockCheckAt, is_jcheck_of(block.data(), IsBlockCheckAt, 0));
    return block;
}

std::optional<isjplace> is_jblock_take(const uint8_t* block, const char* magic) {
    if (std::memcmp(block, magic, 4) != 0 || get_be64(block + IsBlockCheckAt) != is_jcheck_of(block, IsBlockCheckAt, 0))
        return std::nullopt;
    return isjplace{is_get_be32(block + IsBlockWordAt),
                    static_cast<int64_t>(get_be64(block + IsBlockPositionAt) & (~0ull >> 2))};
}

int64_t is_ring_offset(int64_t position) { return IsRingAt + position % IsRingBytes; }
int64_t is_lap_room(int64_t position) { return IsRingBytes - position % IsRingBytes; }
int64_t is_next_lap(int64_t position) { return position + is_lap_room(position); }

int64_t is_ring_place(int64_t tail, size_t size) {
    return static_cast<int64_t>(size) > is_lap_room(tail) && tail % IsRingBytes != 0 ? is_next_lap(tail) : tail;
}
