// The journal beside the index file: a write operation's after-images, written whole
// before the files change, so that a process killed at any instant leaves a change that
// the next opener completes. The stored index, data and lock layouts do not know it.
#include "isam/isops.h"

#include "platform/runtime/files.h"
#include "platform/runtime/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// N.jnl holds one record at offset 0 (big-endian):
//   0      4  "OIJ1"
//   4      1  state: 0 done; 1 a write's after-images; 2 building a copy, 3 swapping it
//             in (intents of a reorganisation)
//   5      3  0
//   8      4  total length T, the check included
//   12     4  update counter before the change
//   16     4  update counter after it
//   20     4  entry count
//   24        entries: kind (1), offset (8), length L (4), L bytes
//   T-8    8  check over bytes 8 .. T-9
// An entry's kind is the file it goes to (1 index, 2 data); kind 0, first in an intent,
// is the temporary name of the copy. A torn or unchecked record is not applied.
constexpr uint8_t kMagic[4] = {'O', 'I', 'J', '1'};
constexpr int kStateAt = 4;
constexpr int kFixed = 24;
constexpr int kEntryHead = 13;
constexpr int kCheckSize = 8;
constexpr uint8_t kBatch = 1;
constexpr int kNameEntry = 0;
// A journal is at most the nodes of one operation; a larger one is not ours.
constexpr uint32_t kMaxRecord = 1u << 30;
constexpr int kCounterAt = 41;

uint64_t check_of(const uint8_t* bytes, size_t length) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ length;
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

uint64_t get_be64(const uint8_t* p) {
    return (static_cast<uint64_t>(is_get_be32(p)) << 32) | is_get_be32(p + 4);
}

std::string journal_name(const std::string& base) { return base + ".jnl"; }

// The journal is made by the first change; a file never changed since has none.
int find_journal(isctx* ctx, bool create) {
    isphys& phys = *ctx->phys;
    if (phys.journalFd >= 0) return phys.journalFd;
    errno = 0;
    unsigned flags = rt::OF_READWRITE | rt::OF_NOFOLLOW | (create ? rt::OF_CREATE : 0);
    phys.journalFd = rt::FileOpen(journal_name(ctx->base), flags);
    if (phys.journalFd < 0 && (create || errno != ENOENT)) is_raise(ctx, is_os_errno(errno), ISK_INDEX + ISIO_OPEN);
    return phys.journalFd;
}

bool write_all(int fd, const uint8_t* bytes, size_t length, int64_t offset) {
    is_step();
    errno = 0;
    return rt::FileWriteAt(fd, bytes, length, offset) == static_cast<int64_t>(length);
}

bool mark_done(int fd) {
    const uint8_t done = IS_JOURNAL_DONE;
    return write_all(fd, &done, 1, kStateAt);
}

struct Entry {
    int kind;
    int64_t offset;
    uint32_t length;
    const uint8_t* bytes;
};

// The record's entries, or false when it is not a whole record of this kind.
bool parse(const std::vector<uint8_t>& record, std::vector<Entry>& entries) {
    if (record.size() < kFixed + kCheckSize || std::memcmp(record.data(), kMagic, 4) != 0) return false;
    size_t total = is_get_be32(record.data() + 8);
    if (total != record.size()) return false;
    if (check_of(record.data() + 8, total - 8 - kCheckSize) != get_be64(record.data() + total - kCheckSize))
        return false;
    uint32_t count = is_get_be32(record.data() + 20);
    size_t at = kFixed;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + kEntryHead > total - kCheckSize) return false;
        const uint8_t* p = record.data() + at;
        Entry e{p[0], static_cast<int64_t>(get_be64(p + 1)), is_get_be32(p + 9), p + kEntryHead};
        at += kEntryHead;
        if (e.length > total - kCheckSize - at || e.offset < 0 || e.offset > (int64_t{1} << 46)) return false;
        at += e.length;
        entries.push_back(e);
    }
    return at == total - kCheckSize;
}

// Reads the whole record of an unfinished journal; empty when the journal is finished. A
// record that cannot be whole comes back as one byte, which no parse accepts.
std::vector<uint8_t> read_unfinished(int fd) {
    uint8_t head[kFixed];
    if (rt::FileReadAt(fd, head, kFixed, 0) != kFixed || head[kStateAt] == IS_JOURNAL_DONE) return {};
    const std::vector<uint8_t> torn(1);
    uint32_t total = is_get_be32(head + 8);
    int64_t size = rt::FileSize(fd);
    if (total < kFixed + kCheckSize || total > kMaxRecord || size < total) return torn;
    std::vector<uint8_t> record(total);
    if (rt::FileReadAt(fd, record.data(), total, 0) != total) return torn;
    return record;
}

int fd_of(const isctx* ctx, int kind) { return kind == ISK_DATA ? ctx->fd(ISK_DATA) : ctx->fd(ISK_INDEX); }

// Writes the after-images, the header first: until it is in place readers see the old
// update counter, and once it is they look at the journal before anything else.
bool apply_entries(const isctx* ctx, const std::vector<Entry>& entries) {
    for (int pass = 0; pass < 2; ++pass) {
        for (const Entry& e : entries) {
            bool header = e.kind == ISK_INDEX && e.offset == 0;
            if (header != (pass == 0) || e.kind == kNameEntry) continue;
            int fd = fd_of(ctx, e.kind);
            if (fd < 0 || !write_all(fd, e.bytes, e.length, e.offset)) return false;
        }
    }
    return true;
}

bool sync_files(const isctx* ctx) {
    for (int kind : {ISK_INDEX, ISK_DATA}) {
        int fd = ctx->fd(kind);
        is_step();
        if (fd >= 0 && !rt::FileSync(fd)) return false;
    }
    return true;
}

uint32_t disk_counter(const isctx* ctx) {
    uint8_t bytes[4] = {};
    if (rt::FileReadAt(ctx->fd(ISK_INDEX), bytes, 4, kCounterAt) != 4) return 0;
    return is_get_be32(bytes);
}

// Completes the journal's change when the files are still at its start or already at its
// end (applying after-images twice changes nothing); a journal older than the files is
// finished without being applied.
void settle(isctx* ctx) {
    isphys& phys = *ctx->phys;
    int fd = find_journal(ctx, false);
    std::vector<uint8_t> record = fd < 0 ? std::vector<uint8_t>{} : read_unfinished(fd);
    if (record.empty()) {
        phys.journalUnfinished = false;
        return;
    }
    std::vector<Entry> entries;
    bool whole = parse(record, entries);
    // A reorganisation's intent is settled by name before the files are opened; one that
    // could not be settled stays for the next open.
    if (whole && record[kStateAt] != kBatch) return;
    if (whole) {
        uint32_t now = disk_counter(ctx);
        uint32_t before = is_get_be32(record.data() + 12), after = is_get_be32(record.data() + 16);
        if (now == before || now == after) {
            if (!apply_entries(ctx, entries) || (phys.syncWrites && !sync_files(ctx))) {
                phys.journalUnfinished = true;
                is_raise(ctx, ISE_CORRUPT);
            }
        }
    }
    // A torn record never reached the files: they are written only after it is whole.
    if (!mark_done(fd)) {
        phys.journalUnfinished = true;
        is_raise(ctx, is_os_errno(errno), ISK_INDEX + ISIO_WRITE);
    }
    phys.journalUnfinished = false;
}

void add_entry(std::vector<uint8_t>& record, int kind, int64_t offset, const uint8_t* bytes, uint32_t length) {
    size_t at = record.size();
    record.resize(at + kEntryHead + length);
    uint8_t* p = record.data() + at;
    p[0] = static_cast<uint8_t>(kind);
    put_be64(p + 1, static_cast<uint64_t>(offset));
    is_put_be32(p + 9, length);
    if (length) std::memcpy(p + kEntryHead, bytes, length);
}

void start_record(std::vector<uint8_t>& record, uint8_t state, uint32_t before, uint32_t after) {
    record.assign(kFixed, 0);
    std::memcpy(record.data(), kMagic, 4);
    record[kStateAt] = state;
    is_put_be32(record.data() + 12, before);
    is_put_be32(record.data() + 16, after);
}

void end_record(std::vector<uint8_t>& record, uint32_t count) {
    is_put_be32(record.data() + 20, count);
    size_t total = record.size() + kCheckSize;
    is_put_be32(record.data() + 8, static_cast<uint32_t>(total));
    uint64_t check = check_of(record.data() + 8, record.size() - 8);
    record.resize(total);
    put_be64(record.data() + total - kCheckSize, check);
}

bool overlaps(const isstaged& e, int kind, int64_t offset, size_t length) {
    return e.kind == kind && e.offset < offset + static_cast<int64_t>(length) &&
           offset < e.offset + static_cast<int64_t>(e.length);
}

}  // namespace

bool is_power_safe() {
    const char* value = std::getenv("ORV_ISAM_SYNC");
    return value && *value && std::strcmp(value, "0") != 0;
}

namespace {
std::string scratchBase;
}

void is_journal_scratch(const std::string& base) { scratchBase = base; }

bool is_journal_staging(const isctx* ctx) {
    return ctx->curOp == ISOP_WRITE && ctx->phys && !(ctx->mode & ISM_NOLOCK) &&
           (scratchBase.empty() || ctx->base != scratchBase);
}

void is_journal_stage(isctx* ctx, int kind, const void* bytes, size_t length, int64_t offset) {
    auto* src = static_cast<const uint8_t*>(bytes);
    for (isstaged& e : ctx->staged) {
        if (e.kind == kind && offset >= e.offset &&
            offset + static_cast<int64_t>(length) <= e.offset + static_cast<int64_t>(e.length)) {
            std::memcpy(ctx->stagedBytes.data() + e.at + (offset - e.offset), src, length);
            return;
        }
    }
    // A range that overlaps staged ones takes them into one: staged ranges never overlap.
    int64_t low = offset, high = offset + static_cast<int64_t>(length);
    bool grown = true;
    while (grown) {
        grown = false;
        for (const isstaged& e : ctx->staged) {
            if (!overlaps(e, kind, low, static_cast<size_t>(high - low))) continue;
            if (e.offset < low || e.offset + static_cast<int64_t>(e.length) > high) grown = true;
            low = std::min(low, e.offset);
            high = std::max(high, e.offset + static_cast<int64_t>(e.length));
        }
    }
    size_t at = ctx->stagedBytes.size();
    ctx->stagedBytes.resize(at + static_cast<size_t>(high - low));
    uint8_t* merged = ctx->stagedBytes.data() + at;
    std::vector<isstaged> kept;
    for (const isstaged& e : ctx->staged) {
        if (!overlaps(e, kind, low, static_cast<size_t>(high - low))) {
            kept.push_back(e);
            continue;
        }
        std::memcpy(merged + (e.offset - low), ctx->stagedBytes.data() + e.at, e.length);
    }
    std::memcpy(merged + (offset - low), src, length);
    kept.push_back({kind, low, static_cast<uint32_t>(high - low), at});
    ctx->staged.swap(kept);
}

bool is_journal_overlay(const isctx* ctx, int kind, uint8_t* buffer, size_t length, int64_t offset,
                        int64_t got) {
    // Bytes past what the file gave must all come from staged ranges.
    int64_t covered = offset + std::max<int64_t>(got, 0);
    int64_t end = offset + static_cast<int64_t>(length);
    bool progress = true;
    while (covered < end && progress) {
        progress = false;
        for (const isstaged& e : ctx->staged) {
            if (e.kind != kind || e.offset > covered || e.offset + static_cast<int64_t>(e.length) <= covered)
                continue;
            covered = e.offset + static_cast<int64_t>(e.length);
            progress = true;
        }
    }
    if (covered < end) return false;
    for (const isstaged& e : ctx->staged) {
        if (!overlaps(e, kind, offset, length)) continue;
        int64_t low = std::max(offset, e.offset);
        int64_t high = std::min(end, e.offset + static_cast<int64_t>(e.length));
        std::memcpy(buffer + (low - offset), ctx->stagedBytes.data() + e.at + (low - e.offset),
                    static_cast<size_t>(high - low));
    }
    return true;
}

void is_journal_discard(isctx* ctx) {
    ctx->staged.clear();
    ctx->stagedBytes.clear();
}

void is_journal_commit(isctx* ctx) {
    if (ctx->staged.empty()) return;
    isphys& phys = *ctx->phys;
    std::vector<uint8_t>& record = ctx->journalRecord;
    start_record(record, kBatch, ctx->updateCounter - 1, ctx->updateCounter);
    std::vector<Entry> entries;
    entries.reserve(ctx->staged.size());
    for (const isstaged& e : ctx->staged) {
        add_entry(record, e.kind, e.offset, ctx->stagedBytes.data() + e.at, e.length);
        entries.push_back({e.kind, e.offset, e.length, ctx->stagedBytes.data() + e.at});
    }
    end_record(record, static_cast<uint32_t>(ctx->staged.size()));
    int fd = find_journal(ctx, true);
    if (!write_all(fd, record.data(), record.size(), 0)) is_raise(ctx, is_os_errno(errno), ISK_INDEX + ISIO_WRITE);
    if (phys.syncWrites) {
        is_step();
        if (!rt::FileSync(fd)) is_raise(ctx, is_os_errno(errno), ISK_INDEX + ISIO_WRITE);
    }
    // From here the change is decided: a failure is retried once, and then left to the
    // next opener, which completes it from the journal.
    if (!apply_entries(ctx, entries) || (phys.syncWrites && !sync_files(ctx))) {
        if (!apply_entries(ctx, entries) || (phys.syncWrites && !sync_files(ctx))) {
            phys.journalUnfinished = true;
            is_raise(ctx, ISE_CORRUPT);
        }
    }
    if (!mark_done(fd)) phys.journalUnfinished = true;
    is_journal_discard(ctx);
}

bool is_journal_settle_names(const std::string& base) {
    int fd = rt::FileOpen(journal_name(base), rt::OF_READWRITE | rt::OF_NOFOLLOW);
    if (fd < 0) return false;
    bool moved = false;
    std::vector<uint8_t> record = read_unfinished(fd);
    std::vector<Entry> entries;
    if (!record.empty() && parse(record, entries) && record[kStateAt] != kBatch && !entries.empty() &&
        entries[0].kind == kNameEntry) {
        std::string temp(reinterpret_cast<const char*>(entries[0].bytes), entries[0].length);
        bool settled = true;
        if (record[kStateAt] == IS_JOURNAL_SWAPPING) {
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
        if (settled) mark_done(fd);
    }
    rt::FileClose(fd);
    return moved;
}

void is_journal_settle_open(isctx* ctx) {
    if (ctx->mode & ISM_NOLOCK) return;
    ctx->phys->syncWrites = is_power_safe();
    if (ctx->mode & ISM_EXCLUSIVE) {
        settle(ctx);
        return;
    }
    is_op_lock_write(ctx);
    settle(ctx);
    is_op_unlock(ctx);
}

void is_journal_settle(isctx* ctx) {
    if (ctx->mode & ISM_NOLOCK) return;
    if (ctx->lockState & (ISL_OP_WRITE | ISL_OPEN_EXCL)) {
        settle(ctx);
        return;
    }
    // A reader cannot complete a change while others read; it waits for the file alone.
    uint8_t head[kFixed];
    int fd = find_journal(ctx, false);
    if (fd < 0) return;
    if (!ctx->phys->journalUnfinished &&
        (rt::FileReadAt(fd, head, kFixed, 0) != kFixed || head[kStateAt] == IS_JOURNAL_DONE))
        return;
    is_op_lock_write(ctx);
    settle(ctx);
    is_op_lock_read(ctx);
}

void is_journal_erase(const std::string& base) { rt::FileDelete(journal_name(base)); }

void is_journal_close(isphys& phys) {
    if (phys.journalFd >= 0) rt::FileClose(phys.journalFd);
    phys.journalFd = -1;
}

bool is_journal_intent(const std::string& base, int state, const std::string& temp) {
    int fd = rt::FileOpen(journal_name(base), rt::OF_READWRITE | rt::OF_CREATE | rt::OF_NOFOLLOW);
    if (fd < 0) return false;
    bool ok;
    if (state == IS_JOURNAL_DONE) {
        ok = mark_done(fd);
    } else {
        std::vector<uint8_t> record;
        start_record(record, static_cast<uint8_t>(state), 0, 0);
        add_entry(record, kNameEntry, 0, reinterpret_cast<const uint8_t*>(temp.data()),
                  static_cast<uint32_t>(temp.size()));
        end_record(record, 1);
        ok = write_all(fd, record.data(), record.size(), 0);
    }
    // The intent must outlive the renames it describes.
    is_step();
    ok = rt::FileSync(fd) && ok;
    rt::FileClose(fd);
    return ok;
}
