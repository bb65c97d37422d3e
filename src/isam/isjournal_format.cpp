// The journal's stored format.
//
// N.jnl, beside the index file, big-endian throughout:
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
//             bytes go to (1 index, 2 data); kind 0, first in an intent, is the copy's name
//   T-8    8  check over bytes 8 .. T-9, seeded with the record's ring position
// A block: 24 bytes in a page of its own, so that a torn write of one cannot take the other
// along: a magic, a word (the files' counter), a position, a check over the first 16 bytes.
// The checkpoint's magic is "OIJK"; an older build's checkpoint, "OIJC", names no counter.
// The progress block's is "OIJP".
//
// The ring counts positions from 0 without end: position p lies at 12288 + p % 512 KiB. A
// record goes where the one before it ended, or at the next lap's start when it does not
// fit the rest of the lap; only a record larger than a lap runs past the ring's end, from a
// lap's start. The seeded check tells a record from an older lap's left at the same place.
// A record counts only where that order puts it right after the last record the files
// reflect: the first one after the checkpoint starts at the checkpoint's position and
// chains from its counter, each next one starts where the one before ended and chains from
// its counter after. A record of another writer that merely ends at the files' counter is
// not the one they reflect. An older build's journal is read as that build read it, once
// (isjournal_open.cpp); the next checkpoint is written in this layout.
#include "isam/isjournal_format.h"

#include "platform/runtime/files.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr uint8_t Magic[4] = {'O', 'I', 'J', '1'};
constexpr int EntryHead = 13;
// A journal is at most the nodes of one operation; a larger one is not ours.
constexpr uint32_t MaxRecord = 1u << 30;
constexpr int BlockSize = 24;
constexpr char CheckpointMagic[] = "OIJK";
constexpr char OldCheckpointMagic[] = "OIJC";
constexpr char ProgressMagic[] = "OIJP";

uint64_t check_of(const uint8_t* bytes, size_t length, uint64_t seed) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ length ^ (seed * 0xFF51AFD7ED558CCDull);
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        h = (h ^ w) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    for (; i < length; ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h ^ (h >> 32);
}

void put_be64(uint8_t* p, uint64_t v) {
    is_put_be32(p, static_cast<uint32_t>(v >> 32));
    is_put_be32(p + 4, static_cast<uint32_t>(v));
}

uint64_t get_be64(const uint8_t* p) { return (static_cast<uint64_t>(is_get_be32(p)) << 32) | is_get_be32(p + 4); }

int64_t lap_room(int64_t position) { return IsRingBytes - position % IsRingBytes; }
int64_t next_lap(int64_t position) { return position + lap_room(position); }

// The whole ring record written at position, or none.
std::optional<isjrecord> record_at(const isjreader& in, int64_t position) {
    uint8_t head[IsRecordHead];
    int64_t at = is_ring_offset(position);
    if (in.read(head, IsRecordHead, at) != IsRecordHead || std::memcmp(head, Magic, 4) != 0 ||
        head[IsRecordStateAt] != IsRingState)
        return std::nullopt;
    uint32_t total = is_jrec_total(head);
    if (total < IsRecordHead + IsRecordCheck || total > MaxRecord ||
        (position % IsRingBytes != 0 && total > lap_room(position)))
        return std::nullopt;
    // Only a record larger than a lap runs past it: it cannot run past the file's end.
    if (total > lap_room(position) && at + static_cast<int64_t>(total) > in.size()) return std::nullopt;
    isjrecord record;
    record.bytes.resize(total);
    std::vector<isjentry> entries;
    if (in.read(record.bytes.data(), total, at) != total ||
        !is_jrec_parse(record.bytes, entries, static_cast<uint64_t>(position)))
        return std::nullopt;
    record.position = position;
    record.before = is_get_be32(record.bytes.data() + IsRecordBeforeAt);
    record.after = is_get_be32(record.bytes.data() + IsRecordAfterAt);
    return record;
}

// Whether the record's head says it chains from counter; a look that saves reading the
// whole of a record that does not.
bool head_chains(const isjreader& in, int64_t position, std::optional<uint32_t> counter) {
    if (!counter) return true;
    uint8_t head[IsRecordHead];
    return in.read(head, IsRecordHead, is_ring_offset(position)) == IsRecordHead && std::memcmp(head, Magic, 4) == 0 &&
           is_get_be32(head + IsRecordBeforeAt) == *counter;
}

std::optional<isjplace> block_read(const isjreader& in, int64_t at, const char* magic) {
    uint8_t block[BlockSize];
    if (in.read(block, BlockSize, at) != BlockSize || std::memcmp(block, magic, 4) != 0 ||
        get_be64(block + 16) != check_of(block, 16, 0))
        return std::nullopt;
    return isjplace{is_get_be32(block + 4), static_cast<int64_t>(get_be64(block + 8) & (~0ull >> 2))};
}

}  // namespace

void is_jrec_start(std::vector<uint8_t>& record, uint8_t state, uint32_t before, uint32_t after) {
    record.assign(IsRecordHead, 0);
    std::memcpy(record.data(), Magic, 4);
    record[IsRecordStateAt] = state;
    is_put_be32(record.data() + IsRecordBeforeAt, before);
    is_put_be32(record.data() + IsRecordAfterAt, after);
}

void is_jrec_add(std::vector<uint8_t>& record, int kind, int64_t offset, const uint8_t* bytes, uint32_t length) {
    size_t at = record.size();
    record.resize(at + EntryHead + length);
    uint8_t* p = record.data() + at;
    p[0] = static_cast<uint8_t>(kind);
    put_be64(p + 1, static_cast<uint64_t>(offset));
    is_put_be32(p + 9, length);
    if (length) std::memcpy(p + EntryHead, bytes, length);
}

void is_jrec_end(std::vector<uint8_t>& record, uint32_t count, uint64_t seed) {
    is_put_be32(record.data() + 20, count);
    size_t total = record.size() + IsRecordCheck;
    is_put_be32(record.data() + 8, static_cast<uint32_t>(total));
    uint64_t check = check_of(record.data() + 8, record.size() - 8, seed);
    record.resize(total);
    put_be64(record.data() + total - IsRecordCheck, check);
}

bool is_jrec_parse(const std::vector<uint8_t>& record, std::vector<isjentry>& entries, uint64_t seed) {
    if (record.size() < IsRecordHead + IsRecordCheck || std::memcmp(record.data(), Magic, 4) != 0) return false;
    size_t total = is_jrec_total(record.data());
    if (total != record.size()) return false;
    if (check_of(record.data() + 8, total - 8 - IsRecordCheck, seed) != get_be64(record.data() + total - IsRecordCheck))
        return false;
    uint32_t count = is_get_be32(record.data() + 20);
    size_t at = IsRecordHead;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + EntryHead > total - IsRecordCheck) return false;
        const uint8_t* p = record.data() + at;
        isjentry e{p[0], static_cast<int64_t>(get_be64(p + 1)), is_get_be32(p + 9), p + EntryHead};
        at += EntryHead;
        if (e.length > total - IsRecordCheck - at || e.offset < 0 || e.offset > (int64_t{1} << 46)) return false;
        at += e.length;
        entries.push_back(e);
    }
    return at == total - IsRecordCheck;
}

uint32_t is_jrec_total(const uint8_t* head) { return is_get_be32(head + 8); }

int64_t is_ring_place(int64_t tail, size_t size) {
    return static_cast<int64_t>(size) > lap_room(tail) && tail % IsRingBytes != 0 ? next_lap(tail) : tail;
}

int64_t is_ring_offset(int64_t position) { return IsRingAt + position % IsRingBytes; }

int64_t isjreader::read(void* buffer, size_t length, int64_t at) const {
    errno = 0;
    int64_t got;
    if (view && view->bytes && at >= 0 && static_cast<uint64_t>(at) + length <= view->length)
        got = rt::FileViewRead(*view, buffer, length, static_cast<size_t>(at));
    else
        got = rt::FileReadAt(fd, buffer, length, at);
    if (got < 0 && ctx) is_raise(ctx, is_os_errno(errno), IskIndex + IsioRead);
    return got;
}

int64_t isjreader::size() const {
    errno = 0;
    int64_t size = rt::FileSize(fd);
    if (size < 0 && ctx) is_raise(ctx, is_os_errno(errno), IskIndex + IsioSeek);
    return size;
}

std::optional<isjrecord> is_ring_next(const isjreader& in, int64_t tail, std::optional<uint32_t> counter) {
    if (head_chains(in, tail, counter)) {
        std::optional<isjrecord> here = record_at(in, tail);
        if (here && (!counter || here->before == *counter)) return here;
    }
    if (tail % IsRingBytes == 0) return std::nullopt;
    // Beyond the lap's end only a record that did not fit before it.
    int64_t lap = next_lap(tail);
    if (!head_chains(in, lap, counter)) return std::nullopt;
    std::optional<isjrecord> there = record_at(in, lap);
    if (!there || static_cast<int64_t>(there->bytes.size()) <= lap_room(tail) || (counter && there->before != *counter))
        return std::nullopt;
    return there;
}

bool is_jblock_write(int fd, int64_t at, const char* magic, uint32_t word, int64_t position) {
    uint8_t block[BlockSize] = {};
    std::memcpy(block, magic, 4);
    is_put_be32(block + 4, word);
    put_be64(block + 8, static_cast<uint64_t>(position));
    put_be64(block + 16, check_of(block, 16, 0));
    return is_jwrite(fd, block, BlockSize, at);
}

std::optional<isjplace> is_jcheckpoint_read(const isjreader& in) {
    if (std::optional<isjplace> place = block_read(in, IsCheckpointAt, CheckpointMagic)) return place;
    std::optional<isjplace> old = block_read(in, IsCheckpointAt, OldCheckpointMagic);
    if (old) old->counter.reset();
    return old;
}

bool is_jcheckpoint_write(int fd, uint32_t counter, int64_t position) {
    return is_jblock_write(fd, IsCheckpointAt, CheckpointMagic, counter, position);
}

std::optional<isjplace> is_jprogress_read(const isjreader& in) { return block_read(in, IsProgressAt, ProgressMagic); }

bool is_jprogress_write(int fd, uint32_t counter, int64_t position) {
    return is_jblock_write(fd, IsProgressAt, ProgressMagic, counter, position);
}

std::vector<uint8_t> is_janchor_read(const isjreader& in) {
    uint8_t head[IsRecordHead];
    if (in.read(head, IsRecordHead, 0) != IsRecordHead || head[IsRecordStateAt] == IsJournalDone) return {};
    const std::vector<uint8_t> torn(1);
    uint32_t total = is_jrec_total(head);
    int64_t size = in.size();
    if (total < IsRecordHead + IsRecordCheck || total > MaxRecord || size < total) return torn;
    std::vector<uint8_t> record(total);
    if (in.read(record.data(), total, 0) != total) return torn;
    return record;
}

bool is_janchor_done(int fd) {
    const uint8_t done = IsJournalDone;
    return is_jwrite(fd, &done, 1, IsRecordStateAt);
}

bool is_jwrite(int fd, const uint8_t* bytes, size_t length, int64_t offset) {
    is_step();
    errno = 0;
    return rt::FileWriteAt(fd, bytes, length, offset) == static_cast<int64_t>(length);
}

bool is_jsync(int fd) {
    is_step();
    return rt::FileSyncData(fd);
}
