// The journal beside the index file: each write operation's after-images are written whole
// before the files change, so that a process killed at any instant leaves a change that
// the next opener completes. The stored index, data and lock layouts do not know it.
#include "isam/isops.h"

#include "platform/runtime/files.h"
#include "platform/runtime/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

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
std::vector<uint8_t> read_unfinished(int fd) {
    uint8_t head[Fixed];
    if (rt::FileReadAt(fd, head, Fixed, 0) != Fixed || head[StateAt] == IsJournalDone) return {};
    const std::vector<uint8_t> torn(1);
    uint32_t total = is_get_be32(head + 8);
    int64_t size = rt::FileSize(fd);
    if (total < Fixed + CheckSize || total > MaxRecord || size < total) return torn;
    std::vector<uint8_t> record(total);
    if (rt::FileReadAt(fd, record.data(), total, 0) != total) return torn;
    return record;
}

int fd_of(const isctx* ctx, int kind) { return kind == IskData ? ctx->fd(IskData) : ctx->fd(IskIndex); }

// Writes the after-images, the header first: until it is in place readers see the old
// update counter, and once it is they look at the journal before anything else.
bool apply_entries(const isctx* ctx, const std::vector<Entry>& entries) {
    for (int pass = 0; pass < 2; ++pass) {
        for (const Entry& e : entries) {
            bool header = e.kind == IskIndex && e.offset == 0;
            if (header != (pass == 0) || e.kind == NameEntry) continue;
            int fd = fd_of(ctx, e.kind);
            if (fd < 0 || !write_all(fd, e.bytes, e.length, e.offset)) return false;
        }
    }
    return true;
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

bool sync_files(const isctx* ctx) {
    for (int kind : {IskIndex, IskData}) {
        int fd = ctx->fd(kind);
        is_step();
        if (fd >= 0 && !rt::FileSyncData(fd)) return false;
    }
    return true;
}

bool sync_journal(int fd) {
    is_step();
    return rt::FileSyncData(fd);
}

uint32_t disk_counter(const isctx* ctx) {
    uint8_t bytes[4] = {};
    if (rt::FileReadAt(ctx->fd(IskIndex), bytes, 4, CounterAt) != 4) return 0;
    return is_get_be32(bytes);
}

[[noreturn]] void raise_journal(isctx* ctx) { is_raise(ctx, is_os_errno(errno), IskIndex + IsioWrite); }

// A change of an older build at offset 0, completed when the files are still at its start
// or already at its end (applying after-images twice changes nothing). A reorganisation's
// intent is settled by name before the files are opened; one that could not be settled
// stays for the next open.
void settle_anchor(isctx* ctx, int fd) {
    std::vector<uint8_t> record = read_unfinished(fd);
    std::vector<Entry> entries;
    if (record.empty() || !parse(record, entries, 0) || record[StateAt] != Batch) return;
    uint32_t now = disk_counter(ctx);
    if (now == is_get_be32(record.data() + 12) || now == is_get_be32(record.data() + 16)) {
        if (!apply_entries(ctx, entries)) {
            ctx->phys->journalUnfinished = true;
            is_raise(ctx, ISE_CORRUPT);
        }
    }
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

bool read_block(int fd, int64_t at, const char* magic, uint32_t& word, int64_t& position) {
    uint8_t block[BlockSize];
    if (rt::FileReadAt(fd, block, BlockSize, at) != BlockSize || std::memcmp(block, magic, 4) != 0 ||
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
std::vector<uint8_t> read_ring_record(int fd, int64_t position, int64_t fileSize) {
    uint8_t head[Fixed];
    int64_t at = ring_offset(position);
    if (rt::FileReadAt(fd, head, Fixed, at) != Fixed || std::memcmp(head, Magic, 4) != 0 || head[StateAt] != RingRecord)
        return {};
    uint32_t total = is_get_be32(head + 8);
    if (total < Fixed + CheckSize || total > MaxRecord || at + total > fileSize ||
        (position % RingBytes != 0 && total > lap_room(position)))
        return {};
    std::vector<uint8_t> record(total);
    if (rt::FileReadAt(fd, record.data(), total, at) != total) return {};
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
RingRecords scan_ring(int fd, int64_t start) {
    RingRecords found{{}, start};
    int64_t size = rt::FileSize(fd);
    int64_t position = start;
    // A live record starts within a lap of the checkpoint: the writer checkpoints first.
    while (position - start <= RingBytes) {
        std::vector<uint8_t> record = read_ring_record(fd, position, size);
        if (record.empty() && position % RingBytes != 0) {
            position = next_lap(position);
            record = read_ring_record(fd, position, size);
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
    if (phys.syncWrites && !sync_files(ctx)) raise_journal(ctx);
    if (!write_block(fd, CheckpointAt, CheckpointMagic, 0, phys.ringTail) || (phys.syncWrites && !sync_journal(fd)))
        raise_journal(ctx);
    phys.ringStart = phys.ringTail;
    phys.ringRecords = 0;
}

// Replays, in order, the ring's records since the checkpoint when the files' update counter
// lies on their chain: after a kill the last one may be half applied, after a power cut any
// of them. A chain the files have left behind (changed by a program that does not know the
// journal) is dropped. Then the checkpoint moves past them.
void recover(isctx* ctx, int fd) {
    isphys& phys = *ctx->phys;
    uint32_t unused = 0;
    int64_t start = 0;
    // None yet, or torn by a power cut: then the files were synced before it was written.
    if (!read_block(fd, CheckpointAt, CheckpointMagic, unused, start)) start = 0;
    RingRecords ring = scan_ring(fd, start);
    uint32_t now = disk_counter(ctx);
    bool replay = !ring.records.empty() && now - ring.firstBefore <= ring.lastAfter - ring.firstBefore;
    for (auto& [position, record] : ring.records) {
        std::vector<Entry> entries;
        if (!replay) break;
        if (!parse(record, entries, static_cast<uint64_t>(position)) || !apply_entries(ctx, entries)) {
            phys.journalUnfinished = true;
            is_raise(ctx, ISE_CORRUPT);
        }
    }
    phys.ringStart = start;
    phys.ringTail = ring.end;
    phys.ringApplied = replay ? ring.lastAfter : now;
    phys.ringKnown = true;
    phys.ringRecords = 0;
    if (!ring.records.empty()) checkpoint(ctx, fd);
    uint32_t applied = 0;
    int64_t tail = 0;
    bool current = read_block(fd, ProgressAt, ProgressMagic, applied, tail) && applied == phys.ringApplied &&
                   tail == phys.ringTail;
    if (!current && !write_block(fd, ProgressAt, ProgressMagic, phys.ringApplied, phys.ringTail)) raise_journal(ctx);
    phys.journalUnfinished = false;
}

// Whether the last change is wholly in the files, by the progress block; the ring's tail is
// taken from it.
bool applied_all(isctx* ctx, int fd) {
    isphys& phys = *ctx->phys;
    uint32_t applied = 0;
    int64_t tail = 0;
    if (phys.journalUnfinished || !read_block(fd, ProgressAt, ProgressMagic, applied, tail) ||
        applied != disk_counter(ctx))
        return false;
    phys.ringTail = tail;
    phys.ringApplied = applied;
    return true;
}

// The ring's room, written once, so that a record's sync changes no size or block map.
void fill_ring(isctx* ctx, int fd) {
    isphys& phys = *ctx->phys;
    if (phys.ringFilled) return;
    int64_t size = rt::FileSize(fd);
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

void is_journal_commit(isctx* ctx) {
    if (ctx->staged.empty()) return;
    isphys& phys = *ctx->phys;
    int fd = find_journal(ctx, true);
    uint32_t before = ctx->updateCounter - 1;
    // Another opener wrote since this process last looked: the ring's tail is elsewhere.
    if (!phys.ringKnown || phys.ringApplied != before) {
        if (!phys.ringKnown || !applied_all(ctx, fd)) recover(ctx, fd);
    }
    std::vector<uint8_t>& record = ctx->journalRecord;
    start_record(record, RingRecord, before, ctx->updateCounter);
    std::vector<Entry> entries;
    entries.reserve(ctx->staged.size());
    for (const isstaged& e : ctx->staged) {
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
    if (phys.syncWrites && !sync_journal(fd)) {
        // Whole but perhaps not on disk: the call fails, so the record must not be replayed.
        int err = errno;
        const uint8_t none[Fixed] = {};
        if (!write_all(fd, none, Fixed, ring_offset(position))) is_raise(ctx, ISE_CORRUPT);
        is_raise(ctx, is_os_errno(err), IskIndex + IsioWrite);
    }
    // From here the change is decided: a failure is retried once, and then left to the
    // next opener, which completes it from the journal.
    if (!apply_entries(ctx, entries) && !apply_entries(ctx, entries)) {
        phys.journalUnfinished = true;
        is_raise(ctx, ISE_CORRUPT);
    }
    phys.ringTail = position + static_cast<int64_t>(record.size());
    phys.ringApplied = ctx->updateCounter;
    ++phys.ringRecords;
    // Alone with the file, nobody reads the mark before the next open, which replays anyway.
    if (!(ctx->mode & ISM_EXCLUSIVE) && !write_block(fd, ProgressAt, ProgressMagic, phys.ringApplied, phys.ringTail))
        phys.journalUnfinished = true;
    is_journal_discard(ctx);
}

bool is_journal_settle_names(const std::string& base) {
    int fd = rt::FileOpen(journal_name(base), rt::OF_READWRITE | rt::OF_NOFOLLOW);
    if (fd < 0) return false;
    bool moved = false;
    std::vector<uint8_t> record = read_unfinished(fd);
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
    recover(ctx, fd);
    is_op_unlock(ctx);
}

void is_journal_settle(isctx* ctx) {
    if (ctx->mode & ISM_NOLOCK) return;
    int fd = find_journal(ctx, false);
    if (fd < 0 || applied_all(ctx, fd)) return;
    if (ctx->lockState & (IslOpWrite | IslOpenExcl)) {
        recover(ctx, fd);
        return;
    }
    // A reader cannot complete a change while others read; it waits for the file alone.
    is_op_lock_write(ctx);
    recover(ctx, fd);
    is_op_lock_read(ctx);
}

void is_journal_checkpoint(isctx* ctx) {
    isphys& phys = *ctx->phys;
    if ((ctx->mode & ISM_NOLOCK) || phys.journalFd < 0 || phys.ringRecords == 0) return;
    is_op_lock_write(ctx);
    checkpoint(ctx, phys.journalFd);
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
