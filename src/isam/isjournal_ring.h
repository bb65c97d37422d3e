// The ring's reader and writer, the only users of the journal's file and view (isjfile),
// and what the journal's units share besides: applying records to the files, the
// checkpoint and the progress mark.
#pragma once

#include "isam/isjournal_format.h"
#include "isam/isops.h"

#include <string>

// The records that chain on from a place, in ring order, and where the next one goes.
struct isjchain {
    std::optional<uint32_t> from;  // the counter the first record chains from; none: any
    std::vector<isjrecord> records;
    int64_t end = 0;

    // Where files at counter now stand on the chain: the first record they may lack (the
    // one whose end state they carry, whose apply may have been cut short, or the first
    // when they are at the chain's start), or none when they have left the chain behind.
    std::optional<size_t> standing(uint32_t now) const;
};

// Reads of the journal: from the ring's view where it covers them (mapped on a context's
// first use), else from the file. A failing read is the call's I/O error; a short one is no
// record. Without a context (settling names before an open) a failing read is no record
// either. Nothing is allocated for a record beyond the rest of its lap, but for a whole
// record larger than a lap: one that the file holds from a lap's start and whose check is
// right.
class isjreader {
public:
    isjreader(isctx* ctx, isjfile& file) : ctx_(ctx), file_(file) {
        // A journal opened by name for a moment has no use for a view.
        if (ctx && !file.view_.bytes && !file.viewRefused_ && file.fd_ >= 0) mapView(file);
    }

    // The whole record that comes after tail: at tail where it fits the lap, else at the
    // next lap's start; with a counter, only one that chains from it.
    std::optional<isjrecord> next(int64_t tail, std::optional<uint32_t> counter) const;
    // The whole records from a place on, each where the ring's order puts it and chaining
    // from the one before; from a place without a counter, any first record.
    isjchain chain(const isjplace& from) const;
    // The checkpoint as this build or an older one wrote it; empty when there is none.
    std::optional<isjplace> checkpoint() const;
    std::optional<isjplace> progress() const;
    // The anchor record at offset 0 when it is unfinished: empty when the journal is
    // finished, one byte (which no parse accepts) when it cannot be whole.
    std::vector<uint8_t> anchor() const;
    // Whether a wipe still lies over the record it took back, as its own call left it.
    bool wipeStands(const iswipe& wipe) const;
    int64_t size() const;
    // Whether reads come from the view, without a system call.
    bool viewed() const { return file_.view_.bytes != nullptr; }

private:
    static void mapView(isjfile& file);
    int64_t read(void* buffer, size_t length, int64_t at) const;
    std::optional<isjrecord> recordAt(int64_t position) const;
    bool headChains(int64_t position, std::optional<uint32_t> counter) const;
    // A record longer than a lap is read whole only once its check is found right.
    bool checkedInPieces(int64_t at, uint32_t total, uint64_t seed) const;
    std::optional<isjplace> block(int64_t at, const char* magic) const;

    isctx* ctx_;
    const isjfile& file_;
};

// Writes and syncs of the journal, each one step of the engine's step hook; false (errno
// set) when one fails.
class isjwriter {
public:
    explicit isjwriter(isjfile& file) : file_(file) {}

    bool record(const std::vector<uint8_t>& record, int64_t position);
    // Takes a record back: its head goes.
    bool wipe(int64_t position);
    bool checkpoint(uint32_t counter, int64_t position);
    bool progress(uint32_t counter, int64_t position);
    bool anchor(const std::vector<uint8_t>& record);
    bool anchorDone();
    bool syncData();
    bool sync();
    // The ring's room in a file of size bytes, so that the view covers it and a record's
    // sync changes no size or block map: written as zeros and synced, or, with nothing
    // synced, the file's size set.
    bool makeRoom(int64_t size, bool synced);

private:
    bool write(const uint8_t* bytes, size_t length, int64_t at);

    isjfile& file_;
};

// Tests see each record the reader is about to read whole, by its length, through this
// hook; nothing else sets it.
using IsRingReadHook = void (*)(uint32_t total);
void is_set_ring_read_hook(IsRingReadHook hook);

inline isjreader is_journal_reader(isctx* ctx) { return isjreader(ctx, ctx->phys->journalFile); }
inline isjwriter is_journal_writer(isctx* ctx) { return isjwriter(ctx->phys->journalFile); }

// isjournal_open.cpp
// The journal's file, opened on first use; without create, false when there is none.
bool is_journal_find(isctx* ctx, bool create);
// The ring's room, made once per open of the journal.
void is_journal_make_room(isctx* ctx);
// The update counter of the index file as it stands.
uint32_t is_journal_files_counter(isctx* ctx);
// Writes the entries, the header first; the kind of the file whose write failed (errno
// tells why), 0 when all went in. headerIn becomes true once the header is.
int is_journal_apply(const isctx* ctx, const std::vector<isjentry>& entries, bool& headerIn);
// Applies a decided change; a failed write ends the call with its I/O error and leaves the
// change for the next operation.
void is_journal_reapply(isctx* ctx, const std::vector<isjentry>& entries);
[[noreturn]] void is_journal_raise(isctx* ctx);

// isjournal_session.cpp
// The files take everything the ring holds up to the tail this process knows (synced first
// where power loss must not undo it), and the checkpoint moves there.
void is_journal_checkpoint_at_tail(isctx* ctx);
// The progress mark; one that cannot be written is written again later.
void is_journal_write_mark(isctx* ctx);
