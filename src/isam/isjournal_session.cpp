// The journal in a running session: a change's commit through the ring, the take-back of a
// record whose change failed, and the completion of what another opener, or this process,
// left unfinished, before anything relies on the files.
#include "isam/isjournal_ring.h"

#include "platform/runtime/files.h"

#include <cerrno>
#include <cstring>

namespace {

// A checkpoint also comes after this many records, so that an open replays few.
constexpr int CheckpointRecords = 128;

enum class TakeBack { TakenBack, Stands };

isjournal& journal_of(isctx* ctx) { return ctx->phys->journal; }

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

// The progress mark, when it names the files' counter, tells where the ring's tail is.
bool read_mark(isctx* ctx, uint32_t now) {
    std::optional<isjplace> mark = is_journal_reader(ctx).progress();
    if (!mark || mark->counter != now) return false;
    journal_of(ctx).markRead(now, mark->position);
    return true;
}

// Whether a whole record chains on from the files at the ring's tail: a change that its
// call reported done, left by an opener that ended before the files took it, or a killed
// writer's, which every opener would replay.
bool pending(isctx* ctx, uint32_t now) { return is_journal_reader(ctx).next(journal_of(ctx).tail(), now).has_value(); }

// The held record once more, and synced: a sync that failed says nothing of what reached
// the disk, and the pages it failed on may no longer be marked for writing.
bool write_held_again(isctx* ctx) {
    isjournal& journal = journal_of(ctx);
    isjwriter out = is_journal_writer(ctx);
    return out.record(journal.heldRecord(), journal.heldAt()) && out.syncData();
}

void apply_record(isctx* ctx, const std::vector<uint8_t>& bytes, int64_t position) {
    std::vector<isjentry> entries;
    is_jrec_parse(bytes, entries, static_cast<uint64_t>(position));
    is_journal_reapply(ctx, entries);
}

// Completes what the ring holds and the files do not, under the write lock. The files are
// wholly at the record whose end state they carry, except perhaps that record itself (a
// killed or failed apply): it is applied again, then each record chaining on from it, one
// after another. Those are decided: a call that could not take its record back reported
// it done, and a killed writer's record is what the next opener would replay. A chain the
// files have left behind is dropped.
void complete(isctx* ctx) {
    isjournal& journal = journal_of(ctx);
    if (journal.held()) {
        // A decided record goes to the disk before the files take it.
        if (journal.syncWrites() && !journal.heldSynced()) {
            if (!write_held_again(ctx)) is_journal_raise(ctx);
            journal.heldRecordSynced();
        }
        if (is_journal_files_counter(ctx) == journal.applied()) {
            apply_record(ctx, journal.heldRecord(), journal.heldAt());
            const std::vector<uint8_t>& held = journal.heldRecord();
            journal.committed(journal.heldAt() + static_cast<int64_t>(held.size()), is_jrec_after(held.data()));
        }
    }
    isjreader in = is_journal_reader(ctx);
    uint32_t now = is_journal_files_counter(ctx);
    bool fromTail = journal.knowsFilesAt(now) || (!journal.unfinished() && read_mark(ctx, now));
    isjplace from{now, journal.tail()};
    bool saved = true;
    if (!fromTail) {
        std::optional<isjplace> checkpoint = in.checkpoint();
        saved = checkpoint.has_value();
        from = saved ? *checkpoint : isjplace{};
    }
    isjchain chain = in.chain(from);
    const std::vector<isjrecord>& records = chain.records;
    // The first record the files may lack, or none when they are not on the chain; a new
    // journal holds nothing for them to lack.
    std::optional<size_t> first = chain.standing(now);
    if (!first && !saved && records.empty()) first = 0;
    size_t missing = first.value_or(records.size());
    for (size_t i = missing; i < records.size(); ++i) apply_record(ctx, records[i].bytes, records[i].position);
    journal.completed(first && !records.empty() ? records.back().after : now, chain.end);
    // Past a chain the files have left behind, in the layout of this build.
    if (!first) is_journal_checkpoint_at_tail(ctx);
    if (missing < records.size() || !first) is_journal_write_mark(ctx);
}

// A record whose change the call reports as failed must never be applied: its head is
// wiped. The wipe runs in the call that wrote the record, under the same write lock; where
// a power cut could bring the record back it is synced, and until that has gone in the
// wipe stays owed.
TakeBack take_back(isctx* ctx, const std::vector<uint8_t>& record, int64_t position) {
    isjournal& journal = journal_of(ctx);
    isjwriter out = is_journal_writer(ctx);
    if (!out.wipe(position)) return TakeBack::Stands;
    if (journal.syncWrites() && !out.syncData()) {
        iswipe wipe{position, static_cast<uint32_t>(record.size()), {}};
        std::memcpy(wipe.check.data(), record.data() + record.size() - IsRecordCheck, IsRecordCheck);
        journal.wipeUnsynced(wipe);
    }
    return TakeBack::TakenBack;
}

// An owed wipe is written and synced again before anything follows it, but only over the
// record its own call wrote, read again under the write lock: another opener may have
// written its own record there since, which it must not touch. Then the wipe is dropped.
void finish_take_back(isctx* ctx) {
    isjournal& journal = journal_of(ctx);
    if (!journal.pendingWipe()) return;
    const iswipe wipe = *journal.pendingWipe();
    if (is_journal_reader(ctx).wipeStands(wipe)) {
        isjwriter out = is_journal_writer(ctx);
        if (!out.wipe(wipe.position) || !out.syncData()) is_journal_raise(ctx);
    }
    journal.wipeSettled();
}

// The ring as this process must know it before its record goes in: where the files are,
// and nothing beside the tail that they lack. A change's refresh saw to it; a handle alone
// with the file, or one whose journal is new, learns it here.
void know_ring_for_change(isctx* ctx, uint32_t before) {
    isjournal& journal = journal_of(ctx);
    if (journal.knowsFilesAt(before)) return;
    complete(ctx);
    if (!journal.knowsFilesAt(before)) is_fatal(ctx, "ISJOURNAL", 1);
}

}  // namespace

void is_journal_checkpoint_at_tail(isctx* ctx) {
    isjournal& journal = journal_of(ctx);
    if (journal.syncWrites()) {
        if (int kind = sync_files(ctx)) is_raise(ctx, is_os_errno(errno), kind + IsioWrite);
    }
    isjwriter out = is_journal_writer(ctx);
    if (!out.checkpoint(journal.applied(), journal.tail()) || (journal.syncWrites() && !out.syncData()))
        is_journal_raise(ctx);
    journal.checkpointed();
}

void is_journal_write_mark(isctx* ctx) {
    isjournal& journal = journal_of(ctx);
    journal.markWritten(is_journal_writer(ctx).progress(journal.applied(), journal.tail()));
}

// The change's commit point is its index header in the index file, written after the
// record is whole in the journal (and synced where power loss must not undo it): every
// opener reads that header's update counter before anything else, so from then on every
// reader sees the change or completes it from the journal first. Before it nothing of the
// change is in the files and the record is taken back; after it a failed write leaves the
// rest for the next operation or open, and the call has succeeded. A record that cannot be
// taken back decides the change as well: every opener would replay it.
void is_journal_commit(isctx* ctx) {
    isstaging& staging = ctx->phys->staging;
    if (staging.empty()) return;
    isjournal& journal = journal_of(ctx);
    is_journal_find(ctx, true);
    is_journal_make_room(ctx);
    finish_take_back(ctx);
    uint32_t before = ctx->updateCounter - 1;
    know_ring_for_change(ctx, before);
    std::vector<uint8_t>& record = staging.record();
    is_jrec_start(record, IsRingState, before, ctx->updateCounter);
    std::vector<isjentry> entries;
    entries.reserve(staging.ranges().size());
    for (const auto& [where, e] : staging.ranges()) {
        is_jrec_add(record, e.kind, e.offset, staging.bytes(e), e.length);
        entries.push_back({e.kind, e.offset, e.length, staging.bytes(e)});
    }
    size_t size = record.size() + IsRecordCheck;
    int64_t position = is_ring_place(journal.tail(), size);
    // A record must not land on one that the files on disk may still need.
    if (journal.tail() != journal.start() && (journal.recordsSinceCheckpoint() >= CheckpointRecords ||
                                              position + static_cast<int64_t>(size) - journal.start() > IsRingBytes)) {
        is_journal_checkpoint_at_tail(ctx);
        position = is_ring_place(journal.tail(), size);
    }
    is_jrec_end(record, static_cast<uint32_t>(entries.size()), static_cast<uint64_t>(position));
    // A record written short is never taken: its check is missing.
    isjwriter out = is_journal_writer(ctx);
    if (!out.record(record, position)) is_journal_raise(ctx);
    bool synced = !journal.syncWrites() || out.syncData();
    bool headerIn = false;
    int failed = synced ? is_journal_apply(ctx, entries, headerIn) : IskIndex;
    // A failure is retried once; a change whose header is in stays decided.
    if (synced && failed) failed = is_journal_apply(ctx, entries, headerIn);
    if (!headerIn) {
        int err = errno;
        if (take_back(ctx, record, position) == TakeBack::TakenBack)
            is_raise(ctx, is_os_errno(err), failed + IsioWrite);
        // The record stands, and every opener would replay it: the change is decided and
        // reported done, once the disk has the record. Until the files carry it this
        // process keeps the write lock, so that other openers meet a lock error, not the
        // files without it; the next operation or the close completes it.
        journal.heldBack(position, record, synced);
        if (!synced && write_held_again(ctx)) journal.heldRecordSynced();
        is_journal_discard(ctx);
        return;
    }
    int64_t end = position + static_cast<int64_t>(record.size());
    if (failed) {
        journal.committedPartly(end, ctx->updateCounter);
    } else {
        journal.committed(end, ctx->updateCounter);
        // Alone with the file, nobody reads the mark before the next open, which replays anyway.
        if (!(ctx->mode & ISM_EXCLUSIVE)) is_journal_write_mark(ctx);
    }
    is_journal_discard(ctx);
}

bool is_journal_pending(isctx* ctx, uint32_t now) {
    if (ctx->mode & ISM_NOLOCK) return false;
    isjournal& journal = journal_of(ctx);
    // A file without a journal gets one with its first change, maybe another opener's.
    if (!ctx->phys->journalFile.isOpen() && (ctx->curOp != ISOP_WRITE || !is_journal_find(ctx, false))) return false;
    if (!journal.knowsFilesAt(now)) return true;
    isjreader in = is_journal_reader(ctx);
    // Without the ring's view a look costs reads: a change pays them, a read does not.
    if (!in.viewed() && ctx->curOp != ISOP_WRITE) return false;
    return in.next(journal.tail(), now).has_value();
}

void is_journal_settle(isctx* ctx) {
    if (ctx->mode & ISM_NOLOCK) return;
    isjournal& journal = journal_of(ctx);
    if (!is_journal_find(ctx, false)) {
        journal.ringChecked();
        return;
    }
    if (!journal.unfinished()) {
        uint32_t now = is_journal_files_counter(ctx);
        if ((journal.knowsFilesAt(now) || read_mark(ctx, now)) && !pending(ctx, now)) {
            journal.ringChecked();
            return;
        }
    }
    if (ctx->lockState & (IslOpWrite | IslOpenExcl)) {
        complete(ctx);
        return;
    }
    // A reader cannot complete a change while others read; it waits for the file alone.
    is_op_lock_write(ctx);
    complete(ctx);
    is_op_lock_read(ctx);
}

void is_journal_mark(isctx* ctx, uint32_t counter) {
    isjournal& journal = journal_of(ctx);
    if (!journal.markPending() || !ctx->phys->journalFile.isOpen() || journal.unfinished()) return;
    // Readers exclude writers: nobody else moves the files while it is written.
    if (counter == journal.applied()) is_journal_write_mark(ctx);
}

void is_journal_checkpoint(isctx* ctx) {
    if ((ctx->mode & ISM_NOLOCK) || !ctx->phys) return;
    isjournal& journal = journal_of(ctx);
    if (!ctx->phys->journalFile.isOpen()) return;
    bool owed = journal.pendingWipe() || journal.unfinished();
    if (journal.recordsSinceCheckpoint() == 0 && !owed) return;
    try {
        is_op_lock_write(ctx);
        finish_take_back(ctx);
        if (journal.unfinished() || !journal.knowsFilesAt(is_journal_files_counter(ctx))) complete(ctx);
    } catch (const IsRaised&) {
        // Without a debt the checkpoint can wait: the ring keeps the changes for the next
        // open. The raise has let go of the lock.
        if (owed) throw;
        return;
    }
    if (journal.recordsSinceCheckpoint() > 0) {
        try {
            is_journal_checkpoint_at_tail(ctx);
        } catch (const IsRaised&) {
            // The ring keeps the changes: the next open replays them.
        }
    }
    is_op_unlock(ctx);
}
