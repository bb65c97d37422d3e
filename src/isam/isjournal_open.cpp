// The journal beside the index file: each write operation's after-images are written whole
// before the files change, so that a process killed at any instant leaves a change that
// the next opener completes. This unit finds the journal, applies records to the files and,
// on open, replays what the files on disk may lack; it also settles a reorganisation's
// renames by name. It reads and writes the journal through the ring's reader and writer
// (isjournal_ring.h); the stored layout is at the top of isjournal_format.cpp.
#include "isam/isjournal_ring.h"

#include "platform/runtime/files.h"
#include "platform/runtime/paths.h"

#include <algorithm>
#include <cerrno>
#include <map>

namespace {

std::string journal_name(const std::string& base) { return base + ".jnl"; }

// A change of an older build at offset 0, completed when the files are still at its start
// or already at its end (applying after-images twice changes nothing).
void settle_anchor(isctx* ctx) {
    std::vector<uint8_t> record = is_journal_reader(ctx).anchor();
    std::vector<isjentry> entries;
    if (record.empty() || !is_jrec_parse(record, entries, 0) || record[IsRecordStateAt] != IsOldChangeState) return;
    uint32_t now = is_journal_files_counter(ctx);
    if (now == is_jrec_before(record.data()) || now == is_jrec_after(record.data())) is_journal_reapply(ctx, entries);
    if (!is_journal_writer(ctx).anchorDone()) is_journal_raise(ctx);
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
std::vector<isjentry> final_images(const std::vector<isjentry>& entries) {
    std::map<int, Claimed> claimed;
    std::vector<isjentry> images;
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        if (e->kind == IsNameEntry) continue;
        int64_t end = e->offset + static_cast<int64_t>(e->length);
        for (auto [low, high] : claimed[e->kind].claim(e->offset, end))
            images.push_back({e->kind, low, static_cast<uint32_t>(high - low), e->bytes + (low - e->offset)});
    }
    return images;
}

// Where the replay starts. An older build's checkpoint names no counter: the progress mark
// gives it where the mark stands at the same place, as after a close; else the chain may
// start from any counter, as that build read it.
isjplace ring_origin(const isjreader& in, bool& thisLayout) {
    std::optional<isjplace> saved = in.checkpoint();
    thisLayout = saved && saved->counter;
    // None yet, or torn by a power cut: then the files were synced before it was written,
    // and the ring is read from its first position.
    if (!saved) return {};
    if (!saved->counter) {
        std::optional<isjplace> mark = in.progress();
        if (mark && mark->position == saved->position) saved->counter = mark->counter;
    }
    return *saved;
}

// Opening, where a power cut may have come since the files were last synced: every record
// since the checkpoint is replayed, each byte once, when the files stand on their chain;
// a chain the files have left behind (changed by a program that does not know the journal)
// is dropped. The checkpoint then moves past it, in this build's layout.
void replay(isctx* ctx) {
    isjournal& journal = ctx->phys->journal;
    isjreader in = is_journal_reader(ctx);
    bool thisLayout = false;
    isjplace from = ring_origin(in, thisLayout);
    isjchain chain = in.chain(from);
    uint32_t now = is_journal_files_counter(ctx);
    bool replayed = !chain.records.empty() && chain.standing(now);
    if (replayed) {
        std::vector<isjentry> entries;
        for (const isjrecord& record : chain.records)
            is_jrec_parse(record.bytes, entries, static_cast<uint64_t>(record.position));
        is_journal_reapply(ctx, chain.records.size() > 1 ? final_images(entries) : entries);
    }
    uint32_t applied = replayed ? chain.records.back().after : now;
    journal.learned(applied, chain.end, from.position);
    if (!chain.records.empty() || !thisLayout || *from.counter != applied) is_journal_checkpoint_at_tail(ctx);
    std::optional<isjplace> mark = in.progress();
    if (!mark || mark->counter != journal.applied() || mark->position != journal.tail()) is_journal_write_mark(ctx);
}

}  // namespace

bool is_journal_find(isctx* ctx, bool create) {
    isjfile& file = ctx->phys->journalFile;
    if (file.isOpen()) return true;
    if (!file.open(journal_name(ctx->base), create)) {
        if (create || errno != ENOENT) is_raise(ctx, is_os_errno(errno), IskIndex + IsioOpen);
        return false;
    }
    // A journal whose name a power cut could take would take the changes it holds along;
    // a failed sync closes it again, so that the next change syncs once more.
    if (create && ctx->phys->journal.syncWrites() && !is_folder_sync(journal_name(ctx->base))) {
        int err = errno;
        file.close();
        is_raise(ctx, is_os_errno(err), IskIndex + IsioCreate);
    }
    return true;
}

void is_journal_make_room(isctx* ctx) {
    if (ctx->phys->journalFile.roomReady()) return;
    int64_t size = is_journal_reader(ctx).size();
    if (!is_journal_writer(ctx).makeRoom(size, ctx->phys->journal.syncWrites())) is_journal_raise(ctx);
}

uint32_t is_journal_files_counter(isctx* ctx) {
    uint8_t bytes[4] = {};
    errno = 0;
    int64_t got = rt::FileReadAt(ctx->fd(IskIndex), bytes, 4, IshUpdateCounter);
    if (got < 0) is_raise(ctx, is_os_errno(errno), IskIndex + IsioRead);
    return got == 4 ? is_get_be32(bytes) : 0;
}

int is_journal_apply(const isctx* ctx, const std::vector<isjentry>& entries, bool& headerIn) {
    // Until the header is in, readers see the old update counter and nothing else of the
    // change is in the files; once it is they look at the journal before anything else.
    for (int pass = 0; pass < 2; ++pass) {
        for (const isjentry& e : entries) {
            bool header = e.kind == IskIndex && e.offset == IshNodeAt;
            if (header != (pass == 0) || e.kind == IsNameEntry) continue;
            int fd = ctx->fd(e.kind);
            if (fd < 0) errno = EBADF;
            if (fd < 0 || !is_write_at(fd, e.bytes, e.length, e.offset)) return e.kind;
        }
        headerIn = true;
    }
    return 0;
}

void is_journal_reapply(isctx* ctx, const std::vector<isjentry>& entries) {
    bool headerIn = false;
    if (int kind = is_journal_apply(ctx, entries, headerIn)) {
        ctx->phys->journal.applyFailed();
        is_raise(ctx, is_os_errno(errno), kind + IsioWrite);
    }
}

void is_journal_raise(isctx* ctx) { is_raise(ctx, is_os_errno(errno), IskIndex + IsioWrite); }

void is_journal_settle_names(const std::string& base) {
    isjfile file;
    if (!file.open(journal_name(base), false)) return;
    std::vector<uint8_t> record = isjreader(nullptr, file).anchor();
    std::vector<isjentry> entries;
    if (!record.empty() && is_jrec_parse(record, entries, 0) && record[IsRecordStateAt] != IsOldChangeState &&
        !entries.empty() && entries[0].kind == IsNameEntry) {
        std::string temp(reinterpret_cast<const char*>(entries[0].bytes), entries[0].length);
        // The name comes from a file: only the reorganisation's own copy beside the file
        // is ever moved or removed for it.
        if (!is_temp_name_of(base, temp)) {
            file.close();
            return;
        }
        bool settled = true;
        if (record[IsRecordStateAt] == IsJournalSwapping) {
            // Data first, as the swap itself did; a name already moved has no temporary left.
            for (const char* ext : {".dat", ".idx"}) {
                if (!rt::IsRegularFile(temp + ext)) continue;
                is_step();
                settled = settled && rt::FileReplace(temp + ext, base + ext);
            }
        }
        for (const char* ext : {".idx", ".dat", ".lck", ".jnl"}) {
            if (settled && rt::IsRegularFile(temp + ext)) rt::FileDelete(temp + ext);
        }
        // The intent goes only once the folder holds the names it settled.
        if (settled && is_folder_sync(base + ".idx")) isjwriter(file).anchorDone();
    }
    file.close();
}

void is_journal_settle_open(isctx* ctx) {
    if (ctx->mode & ISM_NOLOCK) return;
    if (!is_journal_find(ctx, false)) return;
    // Whether a power cut came since the files were last synced cannot be told: the ring
    // is replayed whole, which costs at most its bound of records.
    is_op_lock_write(ctx);
    settle_anchor(ctx);
    is_journal_make_room(ctx);
    replay(ctx);
    is_op_unlock(ctx);
}

bool is_journal_erase(const std::string& base) {
    errno = 0;
    return rt::FileDelete(journal_name(base)) || errno == ENOENT;
}

bool is_journal_exists(const std::string& base) {
    // A name that leads nowhere holds none.
    errno = ENOENT;
    return rt::PathExists(journal_name(base)) || errno != ENOENT;
}

void is_journal_close(isphys& phys) { phys.journalFile.close(); }

bool is_journal_intent(const std::string& base, int state, const std::string& temp) {
    isjfile file;
    bool made = !file.open(journal_name(base), false) && errno == ENOENT;
    if (made) file.open(journal_name(base), true);
    if (!file.isOpen()) return false;
    isjwriter out(file);
    bool ok;
    if (state == IsJournalDone) {
        ok = out.anchorDone();
    } else {
        std::vector<uint8_t> record;
        is_jrec_start(record, static_cast<uint8_t>(state), 0, 0);
        is_jrec_add(record, IsNameEntry, 0, reinterpret_cast<const uint8_t*>(temp.data()),
                    static_cast<uint32_t>(temp.size()));
        is_jrec_end(record, 1, 0);
        ok = out.anchor(record);
    }
    // The intent must outlive the renames it describes, its name included.
    ok = out.sync() && ok;
    if (made) ok = is_folder_sync(journal_name(base)) && ok;
    file.close();
    return ok;
}
