// What the journal's units share of the ring: finding the journal, reading its chain of
// records, applying them to the files, and the checkpoint and progress marks.
#pragma once

#include "isam/isjournal_format.h"

// The records that chain on from a place, in ring order, and where the next one goes.
struct isjchain {
    std::vector<isjrecord> records;
    int64_t end = 0;
};

// isjournal_open.cpp
// The journal's descriptor; without create, -1 when the file has none.
int is_journal_find(isctx* ctx, bool create);
isjreader is_journal_reader(isctx* ctx);
// The ring's room, made once, so that the view covers it and a record's sync changes no
// size or block map.
void is_journal_make_room(isctx* ctx);
// The whole records from a place on, each where the ring's order puts it and chaining
// from the one before; from a place without a counter, any first record.
isjchain is_ring_chain(const isjreader& in, const isjplace& from);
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
