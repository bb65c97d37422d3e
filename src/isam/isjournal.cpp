// The journal beside the index file: each write operation's after-images are written whole
// before the files change, so that a process killed at any instant leaves a change that
// the next opener completes. The stored index, data and lock layouts do not know it.
#include "isam/isops.h"

#include "platform/runtime/files.h"
#include "platform/runtime/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

namespace {

// N.jnl, big-endian throughout. At offset 0, one record: a reorganisation's intent.
// From RingAt on, a ring of write operations' records. A record:
//   0      4  "OIJ1"
//   4      1  state: 0 done; 2 building a copy, 3 swapping it in (intents); 4 a write's
//             after-images in the ring (1, the same at offset 0, is left by older builds)
//   5      3  0
//   8      4  total length T, the check included
//   12     4  update counter before the change
//   16     4  update counter after it
//   20     4  entry count
//   24        entries: kind (1), offset (8), length L (4), L bytes
//   T-8    8  check over bytes 8 .. T-9, seeded with the record's ring position
// An entry's kind is the file it goes to (1 index, 2 data); kind 0, first in an intent,
// is the temporary name of the copy. A torn or unchecked record is not applied.
//
// The ring counts positions from 0 without end; position p lies at RingAt + p % RingBytes,
// and a record that does not fit in the rest of a lap starts the next one. Its seeded
// check tells a record from an older lap's left at the same place. Two blocks of 24 bytes
// ("OIJC"/"OIJP", a word, a position, a check over the first 16 bytes) say where it is:
//   CheckpointAt  the checkpoint: records before its position are in the files on disk
//                 (synced first when power-loss durability is on)
//   ProgressAt    written once a record is applied: the update counter the files are at
//                 and the position of the next record
// They lie in pages of their own, so that a torn write of one cannot take the other along.
constexpr uint8_t Magic[4] = {'O', 'I', 'J', '1'};
constexpr int StateAt = 4;
constexpr int Fixed = 24;
constexpr int EntryHead = 13;
constexpr int CheckSize = 8;
constexpr uint8_t Batch = 1;
constexpr int NameEntry = 0;
// A journal is at most the nodes of one operation; a larger one is not ours.
constexpr uint32_t MaxRecord = 1u << 30;
constexpr int CounterAt = 41;
constexpr uint8_t RingRecord = 4;
constexpr int64_t CheckpointAt = 4096;
constexpr int64_t ProgressAt = 8192;
constexpr int64_t RingAt = 12288;
constexpr int64_t RingBytes = 512 * 1024;
// A checkpoint also comes after this many records, so that an open replays few.
constexpr int CheckpointRecords = 128;
constexpr int BlockSize = 24;
constexpr char CheckpointMagic[] = "OIJC";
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

std::string journal_name(const std::string& base) { return base + ".jnl"; }

// The journal is made by the first change; a file never changed since has none.
int find_journal(isctx* ctx, bool create) {
    isphys& phys = *ctx->phys;
    if (phys.journalFd >= 0) return phys.journalFd;
    errno = 0;
    unsigned flags = rt::OF_READWRITE | rt::OF_NOFOLLOW | (create ? rt::OF_CREATE : 0);
    phys.journalFd = rt::FileOpen(journal_name(ctx->base), flags);
    if (phys.journalFd < 0 && (create || errno != ENOENT)) is_raise(ctx, is_os_errno(errno), IskIndex + IsioOpen);
    // A journal whose name a power cut could take would take the changes it holds along;
    // a failed sync closes it again, so that the next change syncs once more.
    if (create && phys.syncWrites && !is_folder_sync(journal_name(ctx->base))) {
        int err = errno;
        rt::FileClose(phys.journalFd);
        phys.journalFd = -1;
        is_raise(ctx, is_os_errno(err), IskIndex + IsioCreate);
    }
    return phys.journalFd;
}

// A failing read of the journal or of the files' counter is an I/O error of the call; a
// short one is no record. Without a context (settling names before an open) it is only
// no record.
int64_t read_at(isctx* ctx, int fd, void* buffer, size_t length, int64_t at) {
    errno = 0;
    int64_t got = rt::FileReadAt(fd, buffer, length, at);
    if (got < 0 && ctx) is_raise(ctx, is_os_errno(errno), IskIndex + IsioRead);
    return got;
}

int64_t size_of(isctx* ctx, int fd) {
    errno = 0;
    int64_t size = rt::FileSize(fd);
    if (size < 0 && ctx) is_raise(ctx, is_os_errno(errno), IskIndex + IsioSeek);
    return size;
}

bool write_all(int fd, const uint8_t* bytes, size_t length, int64_t offset) {
    is_step();
    errno = 0;
    return rt::FileWriteAt(fd, bytes, length, offset) == static_cast<int64_t>(length);
}

bool mark_done(int fd) {
    const uint8_t done = IsJournalDone;
    return write_all(fd, &done, 1, StateAt);
}

struct Entry {
    int kind;
    int64_t offset;
    uint32_t length;
    const uint8_t* bytes;
};

// The record's entries, or false when it is not a whole record of this kind.
bool parse(const std::vector<uint8_t>& record, std::vector<Entry>& entries, uint64_t seed) {
    if (record.size() < Fixed + CheckSize || std::memcmp(record.data(), Magic, 4) != 0) return false;
    size_t total = is_get_be32(record.data() + 8);
    if (total != record.size()) return false;
    if (check_of(record.data() + 8, total - 8 - CheckSize, seed) != get_be64(record.data() + total - CheckSize))
        return false;
    uint32_t count = is_get_be32(record.data() + 20);
    size_t at = Fixed;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + EntryHead > total - CheckSize) return false;
        const uint8_t* p = record.data() + at;
        Entry e{p[0], static_cast<int64_t>(get_be64(p + 1)), is_get_be32(p + 9), p + EntryHead};
        at += EntryHead;
        if (e.length > total - CheckSize - at || e.offset < 0 || e.offset > (int64_t{1} << 46)) return false;
        at += e.length;
        entries.push_back(e);
    }
    return at == total - CheckSize;
}

// Reads the whole record of an unfinished journal; empty when the journal is finished. A
// record that cannot be whole comes back as one byte, which no parse accepts.
std::vector<uint8_t> read_unfinished(isctx* ctx, int fd) {
    uint8_t head[Fixed];
    if (read_at(ctx, fd, head, Fixed, 0) != Fixed || head[StateAt] == IsJournalDone) return {};
    const std::vector<uint8_t> torn(1);
    uint32_t total = is_get_be32(head + 8);
    int64_t size = size_of(ctx, fd);
    if (total < Fixed + CheckSize || total > MaxRecord || size < total) return torn;
    std::vector<uint8_t> record(total);
    if (read_at(ctx, fd, record.data(), total, 0) != total) return torn;
    return record;
}

int fd_of(const isctx* ctx, int kind) { return kind == IskData ? ctx->fd(IskData) : ctx->fd(IskIndex); }

// Writes the after-images, the header first: until it is in place readers see the old
// update counter and nothing else of the change is in the files; once it is they look at
// the journal before anything else. Returns the kind of the file whose write failed
// (errno tells why), 0 when all went in; headerIn becomes true once the header is.
int apply_entries(const isctx* ctx, const std::vector<Entry>& entries, bool& headerIn) {
    for (int pass = 0; pass < 2; ++pass) {
        for (const Entry& e : entries) {
            bool header = e.kind == IskIndex && e.offset == 0;
            if (header != (pass == 0) || e.kind == NameEntry) continue;
            int fd = fd_of(ctx, e.kind);
            if (fd < 0) errno = EBADF;
            if (fd < 0 || !write_all(fd, e.bytes, e.length, e.offset)) return e.kind;
        }
        headerIn = true;
    }
    return 0;
}

// Applies a decided change again; a failed write ends the call with its I/O error and
// leaves the change for the next operation.
void reapply(isctx* ctx, const std::vector<Entry>& entries) {
    bool headerIn = false;
    if (int kind = apply_entries(ctx, entries, headerIn)) {
        ctx->phys->journalUnfinished = true;
        is_raise(ctx, is_os_errno(errno), kind + IsioWrite);
    }
}

void add_entry(std::vector<uint8_t>& record, int kind, int64_t offset, const uint8_t* bytes, uint32_t length) {
    size_t at = record.size();
    record.resize(at + EntryHead + length);
    uint8_t* p = record.data() + at;
    p[0] = static_cast<uint8_t>(kind);
    put_be64(p + 1, static_cast<uint64_t>(offset));
    is_put_be32(p + 9, length);
    if (length) std::memcpy(p + EntryHead, bytes, length);
}

void start_record(std::vector<uint8_t>& record, uint8_t state, uint32_t before, uint32_t after) {
    record.assign(Fixed, 0);
    std::memcpy(record.data(), Magic, 4);
    record[StateAt] = state;
    is_put_be32(record.data() + 12, before);
    is_put_be32(record.data() + 16, after);
}

void end_record(std::vector<uint8_t>& record, uint32_t count, uint64_t seed) {
    is_put_be32(record.data() + 20, count);
    size_t total = record.size() + CheckSize;
    is_put_be32(record.data() + 8, static_cast<uint32_t>(total));
    uint64_t check = check_of(record.data() + 8, record.size() - 8, seed);
    record.resize(total);
    put_be64(record.data() + total - CheckSize, check);
}

// The kind of the file whose sync failed (errno tells why), 0 when both went through.
int sync_files(const isctx* ctx) {
    for (int kind : {IskIndex, IskData}) {
        int fd = ctx->fd(kind);
        is_step();
        errno = 0;
        if (fd >= 0 && !rt::FileSyncData(fd)) return kind;
    }
    return 0;
}

bool sync_journal(int fd) {
    is_step();
    return rt::FileSyncData(fd);
}

uint32_t disk_counter(isctx* ctx) {
    uint8_t bytes[4] = {};
    errno = 0;
    int64_t got = rt::FileReadAt(ctx->fd(IskIndex), bytes, 4, CounterAt);
    if (got < 0) is_raise(ctx, is_os_errno(errno), IskIndex + IsioRead);
    return got == 4 ? is_get_be32(bytes) : 0;
}

[[noreturn]] void raise_journal(isctx* ctx) { is_raise(ctx, is_os_errno(errno), IskIndex + IsioWrite); }

// A change of an older build at offset 0, completed when the files are still at its start
// or already at its end (applying after-images twice changes nothing). A reorganisation's
// intent is settled by name before the files are opened; one that could not be settled
// stays for the next open.
void settle_anchor(isctx* ctx, int fd) {
    std::vector<uint8_t> record = read_unfinished(ctx, fd);
    std::vector<Entry> entries;
    if (record.empty() || !parse(record, entries, 0) || record[StateAt] != Batch) return;
    uint32_t now = disk_counter(ctx);
    if (now == is_get_be32(record.data() + 12) || now == is_get_be32(record.data() + 16)) reapply(ctx, entries);
    if (!mark_done(fd)) raise_journal(ctx);
}

bool write_block(int fd, int64_t at, const char* magic, uint32_t word, int64_t position) {
    uint8_t block[BlockSize] = {};
    std::memcpy(block, magic, 4);
    is_put_be32(block + 4, word);
    put_be64(block + 8, static_cast<uint64_t>(position));
    put_be64(block + 16, check_of(block, 16, 0));
    return write_all(fd, block, BlockSize, at);
}

bool read_block(isctx* ctx, int fd, int64_t at, const char* magic, uint32_t& word, int64_t& position) {
    uint8_t block[BlockSize];
    if (read_at(ctx, fd, block, BlockSize, at) != BlockSize || std::memcmp(block, magic, 4) != 0 ||
        get_be64(block + 16) != check_of(block, 16, 0))
        return false;
    word = is_get_be32(block + 4);
    position = static_cast<int64_t>(get_be64(block + 8) & (~0ull >> 2));
    return true;
}

int64_t lap_room(int64_t position) { return RingBytes - position % RingBytes; }
int64_t next_lap(int64_t position) { return position + lap_room(position); }
int64_t ring_offset(int64_t position) { return RingAt + position % RingBytes; }

// Where a record of size bytes goes when the ring's next position is tail. Only a record
// larger than a lap runs past the ring's end, from a lap's start.
int64_t place(int64_t tail, size_t size) {
    return static_cast<int64_t>(size) > lap_room(tail) && tail % RingBytes != 0 ? next_lap(tail) : tail;
}

// The whole record written at position, or empty.
std::vector<uint8_t> read_ring_record(isctx* ctx, int fd, int64_t position, int64_t fileSize) {
    uint8_t head[Fixed];
    int64_t at = ring_offset(position);
    if (read_at(ctx, fd, head, Fixed, at) != Fixed || std::memcmp(head, Magic, 4) != 0 || head[StateAt] != RingRecord)
        return {};
    uint32_t total = is_get_be32(head + 8);
    if (total < Fixed + CheckSize || total > MaxRecord || at + total > fileSize ||
        (position % RingBytes != 0 && total > lap_room(position)))
        return {};
    std::vector<uint8_t> record(total);
    if (read_at(ctx, fd, record.data(), total, at) != total) return {};
    std::vector<Entry> entries;
    if (!parse(record, entries, static_cast<uint64_t>(position))) return {};
    return record;
}

struct RingRecords {
    std::vector<std::pair<int64_t, std::vector<uint8_t>>> records;  // position, bytes
    int64_t end;
    uint32_t firstBefore = 0, lastAfter = 0;
};

// The whole records from start on whose counters chain, in order.
RingRecords scan_ring(isctx* ctx, int fd, int64_t start) {
    RingRecords found{{}, start};
    int64_t size = size_of(ctx, fd);
    int64_t position = start;
    // A live record starts within a lap of the checkpoint: the writer checkpoints first.
    while (position - start <= RingBytes) {
        std::vector<uint8_t> record = read_ring_record(ctx, fd, position, size);
        if (record.empty() && position % RingBytes != 0) {
            position = next_lap(position);
            record = read_ring_record(ctx, fd, position, size);
        }
        if (record.empty()) break;
        uint32_t before = is_get_be32(record.data() + 12);
        if (!found.records.empty() && before != found.lastAfter) break;
        if (found.records.empty()) found.firstBefore = before;
        found.lastAfter = is_get_be32(record.data() + 16);
        int64_t length = static_cast<int64_t>(record.size());
        found.records.emplace_back(position, std::move(record));
        position += length;
        found.end = position;
    }
    return found;
}

// Everything the ring holds is in the files: synced when power loss must not undo it, then
// the checkpoint moves past it.
void checkpoint(isctx* ctx, int fd) {
    isphys& phys = *ctx->phys;
    if (phys.syncWrites) {
        if (int kind = sync_files(ctx)) is_raise(ctx, is_os_errno(errno), kind + IsioWrite);
    }
    if (!write_block(fd, CheckpointAt, CheckpointMagic, 0, phys.ringTail) || (phys.syncWrites && !sync_journal(fd)))
        raise_journal(ctx);
    phys.ringStart = phys.ringTail;
    phys.ringRecords = 0;
}

// The progress mark says where the files are; it saves the next reader a look at the ring.
// A mark that cannot be written is written again later: the files are whole without it.
void write_mark(isctx* ctx, int fd) {
    isphys& phys = *ctx->phys;
    phys.markPending = !write_block(fd, ProgressAt, ProgressMagic, phys.ringApplied, phys.ringTail);
}

// A record whose change the call reports as failed must never be applied: its head is
// wiped. False when the wipe did not go in: the record stands. Where a power cut could
// bring it back the wipe is synced, and until that has gone in no record follows it.
bool take_back(isphys& phys, int fd, int64_t position) {
    const uint8_t none[Fixed] = {};
    if (!write_all(fd, none, Fixed, ring_offset(position))) return false;
    phys.revokeAt = phys.syncWrites && !sync_journal(fd) ? position : -1;
    return true;
}

// A wipe whose sync failed is done again before anything follows it.
void finish_take_back(isctx* ctx, int fd) {
    isphys& phys = *ctx->phys;
    if (phys.revokeAt >= 0 && (!take_back(phys, fd, phys.revokeAt) || phys.revokeAt >= 0)) raise_journal(ctx);
}

// The byte ranges of one file that later entries have already claimed.
class Claimed {
public:
    // The parts of [low, high) not claimed yet, which it then claims.
    std::vector<std::pair<int64_t, int64_t>> claim(int64_t low, int64_t high) {
        std::vector<std::pair<int64_t, int64_t>> free;
        auto it = spans_.upper_bound(low);
        if (it != spans_.begin() && std::prev(it)->second > low) --it;
        int64_t at = low, mergedLow = low, mergedHigh = high;
        while (it != spans_.end() && it->first <= high) {
            if (it->first > at) free.emplace_back(at, std::min(it->first, high));
            at = std::max(at, it->second);
            mergedLow = std::min(mergedLow, it->first);
            mergedHigh = std::max(mergedHigh, it->second);
            it = spans_.erase(it);
        }
        if (at < high) free.emplace_back(at, high);
        spans_[mergedLow] = mergedHigh;
        return free;
    }

private:
    std::map<int64_t, int64_t> spans_;  // start, end; disjoint
};

// What a run of records leaves in the files, each byte once: a later image wins. Written
// in record order, an older after-image would for a moment undo a newer one, and a kill
// then could leave the files in a state they never had.
std::vector<Entry> final_images(const std::vector<Entry>& entries) {
    std::map<int, Claimed> claimed;
    std::vector<Entry> images;
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        if (e->kind == NameEntry) continue;
        int64_t end = e->offset + static_cast<int64_t>(e->length);
        for (auto [low, high] : claimed[e->kind].claim(e->offset, end))
            images.push_back({e->kind, low, static_cast<uint32_t>(high - low), e->bytes + (low - e->offset)});
    }
    return images;
}

// Completes what the ring holds and the files do not. Opening, where a power cut may have
// come since the files were last synced, replays every record since the checkpoint whose
// chain the files' update counter lies on. Inside a session the files are wholly at the
// record whose end state they carry, except perhaps that record itself (a killed or failed
// apply): it is applied again, then each record chaining on from it, one after another.
// Those are decided: a call that could not take its record back reported it done, and a
// killed writer's record is what the next opener would replay. A chain the files have left
// behind (changed by a program that does not know the journal) is dropped and the
// checkpoint moves past it.
void recover(isctx* ctx, int fd, bool whole) {
    isphys& phys = *ctx->phys;
    // A decided record's own sync may have failed: it goes to the disk before the files take it.
    if (phys.writeHeld && phys.syncWrites && !sync_journal(fd)) raise_journal(ctx);
    uint32_t unused = 0;
    int64_t start = 0;
    // None yet, or torn by a power cut: then the files were synced before it was written.
    if (!read_block(ctx, fd, CheckpointAt, CheckpointMagic, unused, start)) start = 0;
    RingRecords ring = scan_ring(ctx, fd, start);
    uint32_t now = disk_counter(ctx);
    bool onChain = !ring.records.empty() && now - ring.firstBefore <= ring.lastAfter - ring.firstBefore;
    size_t from = 0, to = onChain ? ring.records.size() : 0;
    for (size_t i = 0; i < to && !whole; ++i) {
        if (is_get_be32(ring.records[i].second.data() + 16) == now) from = i;
    }
    std::vector<Entry> entries;
    for (size_t i = from; i < to; ++i) {
        const auto& [position, record] = ring.records[i];
        parse(record, entries, static_cast<uint64_t>(position));
        if (!whole) {
            reapply(ctx, entries);
            entries.clear();
        }
    }
    if (whole) reapply(ctx, to > from + 1 ? final_images(entries) : entries);
    int64_t tail = ring.end;
    uint32_t applied = onChain ? ring.lastAfter : now;
    phys.journalUnfinished = false;
    phys.writeHeld = false;
    phys.ringInDoubt = false;
    phys.ringStart = start;
    phys.ringTail = tail;
    phys.ringApplied = applied;
    phys.ringKnown = true;
    phys.ringRecords = 0;
    if (!ring.records.empty() && (whole || !onChain)) checkpoint(ctx, fd);
    uint32_t marked = 0;
    int64_t markedTail = 0;
    if (!read_block(ctx, fd, ProgressAt, ProgressMagic, marked, markedTail) || marked != phys.ringApplied ||
        markedTail != phys.ringTail)
        write_mark(ctx, fd);
}

// Whether a whole record chains on from the files at the ring's tail: a change that its call
// reported done, left by an opener that ended before the files took it.
bool decided_beyond(isctx* ctx, int fd) {
    RingRecords ring = scan_ring(ctx, fd, ctx->phys->ringTail);
    return !ring.records.empty() && ring.firstBefore == disk_counter(ctx);
}

// Whether the last change is wholly in the files, by what this process knows or else by
// the progress block; the ring's tail is taken from it.
bool applied_all(isctx* ctx, int fd) {
    isphys& phys = *ctx->phys;
    if (phys.journalUnfinished) return false;
    uint32_t now = disk_counter(ctx);
    if (phys.ringKnown && phys.ringApplied == now) return true;
    uint32_t applied = 0;
    int64_t tail = 0;
    if (!read_block(ctx, fd, ProgressAt, ProgressMagic, applied, tail) || applied != now) return false;
    phys.ringTail = tail;
    phys.ringApplied = applied;
    return true;
}

// The ring's room, written once, so that a record's sync changes no size or block map.
void fill_ring(isctx* ctx, int fd) {
    isphys& phys = *ctx->phys;
    if (phys.ringFilled) return;
    int64_t size = size_of(ctx, fd);
    if (size < RingAt + RingBytes) {
        const std::vector<uint8_t> zeros(64 * 1024);
        for (int64_t at = size; at < RingAt + RingBytes; at += static_cast<int64_t>(zeros.size())) {
            size_t length = static_cast<size_t>(std::min<int64_t>(RingAt + RingBytes - at, zeros.size()));
            if (!write_all(fd, zeros.data(), length, at)) raise_journal(ctx);
        }
        is_step();
        if (!rt::FileSync(fd)) raise_journal(ctx);
    }
    phys.ringFilled = true;
}

}  // namespace

// The change's commit point is its index header in the index file, written after the
// record is whole in the journal (and synced where power loss must not undo it): every
// opener reads that header's update counter before anything else, so from then on every
// reader sees the change or completes it from the journal first. Before it nothing of the
// change is in the files and the record is taken back; after it a failed write leaves the
// rest for the next operation or open, and the call has succeeded. A record that cannot be
// taken back decides the change as well: every opener would replay it.
void is_journal_commit(isctx* ctx) {
    if (ctx->staged.empty()) return;
    isphys& phys = *ctx->phys;
    int fd = find_journal(ctx, true);
    finish_take_back(ctx, fd);
    uint32_t before = ctx->updateCounter - 1;
    // Another opener wrote since this process last looked: the ring's tail is elsewhere.
    if (!phys.ringKnown || phys.ringApplied != before) {
        if (!phys.ringKnown || !applied_all(ctx, fd)) recover(ctx, fd, false);
    }
    std::vector<uint8_t>& record = ctx->journalRecord;
    start_record(record, RingRecord, before, ctx->updateCounter);
    std::vector<Entry> entries;
    entries.reserve(ctx->staged.size());
    for (const auto& range : ctx->staged) {
        const isstaged& e = range.second;
        add_entry(record, e.kind, e.offset, ctx->stagedBytes.data() + e.at, e.length);
        entries.push_back({e.kind, e.offset, e.length, ctx->stagedBytes.data() + e.at});
    }
    size_t size = record.size() + CheckSize;
    int64_t position = place(phys.ringTail, size);
    // A record must not land on one that the files on disk may still need.
    if (phys.ringTail != phys.ringStart &&
        (phys.ringRecords >= CheckpointRecords || position + static_cast<int64_t>(size) - phys.ringStart > RingBytes)) {
        checkpoint(ctx, fd);
        position = place(phys.ringTail, size);
    }
    end_record(record, static_cast<uint32_t>(ctx->staged.size()), static_cast<uint64_t>(position));
    if (phys.syncWrites) fill_ring(ctx, fd);
    // A record written short is never taken: its check is missing.
    if (!write_all(fd, record.data(), record.size(), ring_offset(position))) raise_journal(ctx);
    bool synced = !phys.syncWrites || sync_journal(fd);
    bool headerIn = false;
    int failed = synced ? apply_entries(ctx, entries, headerIn) : IskIndex;
    // A failure is retried once; a change whose header is in stays decided.
    if (synced && failed) failed = apply_entries(ctx, entries, headerIn);
    if (!headerIn) {
        int err = errno;
        if (take_back(phys, fd, position)) is_raise(ctx, is_os_errno(err), failed + IsioWrite);
        // The record stands, and every opener would replay it: the change is decided and
        // reported done. Until the files carry it this process keeps the write lock, so that
        // other openers meet a lock error, not the files without it; the next operation or
        // the close completes it.
        phys.writeHeld = true;
    }
    phys.ringTail = position + static_cast<int64_t>(record.size());
    phys.ringApplied = ctx->updateCounter;
    ++phys.ringRecords;
    if (failed) {
        phys.journalUnfinished = true;
    } else if (!(ctx->mode & ISM_EXCLUSIVE)) {
        // Alone with the file, nobody reads the mark before the next open, which replays anyway.
        write_mark(ctx, fd);
    }
    is_journal_discard(ctx);
}

bool is_journal_settle_names(const std::string& base) {
    int fd = rt::FileOpen(journal_name(base), rt::OF_READWRITE | rt::OF_NOFOLLOW);
    if (fd < 0) return false;
    bool moved = false;
    std::vector<uint8_t> record = read_unfinished(nullptr, fd);
    std::vector<Entry> entries;
    if (!record.empty() && parse(record, entries, 0) && record[StateAt] != Batch && !entries.empty() &&
        entries[0].kind == NameEntry) {
        std::string temp(reinterpret_cast<const char*>(entries[0].bytes), entries[0].length);
        bool settled = true;
        if (record[StateAt] == IsJournalSwapping) {
            // Data first, as the swap itself did; a name already moved has no temporary left.
            for (const char* ext : {".dat", ".idx"}) {
                if (!rt::IsRegularFile(temp + ext)) continue;
                is_step();
                settled = settled && rt::FileReplace(temp + ext, base + ext);
                moved = true;
            }
        }
        for (const char* ext : {".idx", ".dat", ".lck", ".jnl"}) {
            if (settled && rt::IsRegularFile(temp + ext)) rt::FileDelete(temp + ext);
        }
        // The intent goes only once the folder holds the names it settled.
        if (settled && is_folder_sync(base + ".idx")) mark_done(fd);
    }
    rt::FileClose(fd);
    return moved;
}

void is_journal_settle_open(isctx* ctx) {
    if (ctx->mode & ISM_NOLOCK) return;
    ctx->phys->syncWrites = is_power_safe();
    int fd = find_journal(ctx, false);
    if (fd < 0) return;
    // Whether a power cut came since the files were last synced cannot be told: the ring
    // is replayed whole, which costs at most its bound of records.
    is_op_lock_write(ctx);
    settle_anchor(ctx, fd);
    recover(ctx, fd, true);
    is_op_unlock(ctx);
}

void is_journal_settle(isctx* ctx) {
    if (ctx->mode & ISM_NOLOCK) return;
    isphys& phys = *ctx->phys;
    int fd = find_journal(ctx, false);
    if (fd < 0 || (applied_all(ctx, fd) && !(phys.ringInDoubt && decided_beyond(ctx, fd)))) {
        phys.ringInDoubt = false;
        return;
    }
    if (ctx->lockState & (IslOpWrite | IslOpenExcl)) {
        recover(ctx, fd, false);
        return;
    }
    // A reader cannot complete a change while others read; it waits for the file alone.
    is_op_lock_write(ctx);
    recover(ctx, fd, false);
    is_op_lock_read(ctx);
}

void is_journal_mark(isctx* ctx, uint32_t counter) {
    isphys& phys = *ctx->phys;
    if (!phys.markPending || phys.journalFd < 0 || phys.journalUnfinished) return;
    // Readers exclude writers: nobody else moves the files while it is written.
    if (counter == phys.ringApplied) write_mark(ctx, phys.journalFd);
}

void is_journal_checkpoint(isctx* ctx) {
    isphys& phys = *ctx->phys;
    if ((ctx->mode & ISM_NOLOCK) || phys.journalFd < 0) return;
    if (phys.ringRecords == 0 && phys.revokeAt < 0 && !phys.journalUnfinished) return;
    is_op_lock_write(ctx);
    finish_take_back(ctx, phys.journalFd);
    if (phys.journalUnfinished) recover(ctx, phys.journalFd, false);
    if (phys.ringRecords > 0) checkpoint(ctx, phys.journalFd);
    is_op_unlock(ctx);
}

void is_journal_erase(const std::string& base) { rt::FileDelete(journal_name(base)); }

void is_journal_close(isphys& phys) {
    if (phys.journalFd >= 0) rt::FileClose(phys.journalFd);
    phys.journalFd = -1;
}

bool is_journal_intent(const std::string& base, int state, const std::string& temp) {
    int fd = rt::FileOpen(journal_name(base), rt::OF_READWRITE | rt::OF_NOFOLLOW);
    bool made = fd < 0 && errno == ENOENT;
    if (made) fd = rt::FileOpen(journal_name(base), rt::OF_READWRITE | rt::OF_CREATE | rt::OF_NOFOLLOW);
    if (fd < 0) return false;
    bool ok;
    if (state == IsJournalDone) {
        ok = mark_done(fd);
    } else {
        std::vector<uint8_t> record;
        start_record(record, static_cast<uint8_t>(state), 0, 0);
        add_entry(record, NameEntry, 0, reinterpret_cast<const uint8_t*>(temp.data()),
                  static_cast<uint32_t>(temp.size()));
        end_record(record, 1, 0);
        ok = write_all(fd, record.data(), record.size(), 0);
    }
    // The intent must outlive the renames it describes, its name included.
    is_step();
    ok = rt::FileSync(fd) && ok;
    if (made) ok = is_folder_sync(journal_name(base)) && ok;
    rt::FileClose(fd);
    return ok;
}
