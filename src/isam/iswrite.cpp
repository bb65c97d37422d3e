// Writing, rewriting and deleting records; the unique-id counter.
#include "isam/isframe.h"

#include <cstring>
#include <vector>

namespace {

// Runs the calls that write, rewrite and delete records, each as one operation: begin_write locks
// and refreshes the handle, the work changes keys and slots, and end_write sends the changes out
// and unlocks. Files with a record length keep records in numbered slots and point to them from
// their indexes; keys-only files keep the record as the key in index 0. Helpers for the two kinds
// are separate, and the public calls choose between them or refuse keys-only files. Failures leave
// by IsRaised, so a helper can stop at any depth without end_write being reached.
void begin_write(isctx* ctx) {
    is_enter(ctx, ISOP_WRITE);
    is_op_lock_write(ctx);
    is_refresh(ctx);
}

// Every change reaches the files here, through the journal; a failure before its commit
// leaves the files untouched.
void end_write(isctx* ctx) {
    is_path_flush(ctx, ctx->nindex());
    is_free_flush(ctx);
    is_header_write(ctx);
    ctx->curOp = 0;
    // The lock goes last, so other openers are kept out until the header has been written.
    is_op_unlock(ctx);
}

// A set bit means the record is left out: mask 4 keeps it from index 2 and from no other. Without
// ISM_RECMASK each index takes the record, whatever the mask says.
bool in_index(const isctx* ctx, uint32_t mask, int i) { return !(ctx->mode & ISM_RECMASK) || !(mask & (1u << i)); }

bool data_file(const isctx* ctx) { return ctx->recordLength > 0; }

void need_data_file(isctx* ctx) {
    if (!data_file(ctx)) is_raise(ctx, ISE_BADARG);
}

// A record can be told by its key just where that key is unique, so index 0 must exist and must
// not allow duplicates.
isindex* primary(isctx* ctx) {
    if (ctx->nindex() == 0 || (ctx->indexes[0]->flags & KF_DUPS)) is_raise(ctx, ISE_NOPRIMKEY);
    return ctx->indexes[0].get();
}

// Finds the entry of index 0 whose key equals the record's over the whole key.
int32_t find_primary(isctx* ctx, const uint8_t* record) {
    isindex* ix = primary(ctx);
    uint8_t key[IsMaxKey];
    is_key_build(ix, key, record);
    // Set to the full length because is_key_equal below depends on it too; a shorter length left
    // from a partial search would accept a record that merely begins alike.
    ix->compareLength = ix->keylen;
    // The search stops at the first key not below the wanted one, which may be a greater key,
    // hence the test for equality.
    if (is_tree_empty(ix) || !is_tree_find_ge(ctx, ix, key) || !is_key_equal(ix, ix->head()->key, key))
        is_raise(ctx, ISE_NOTFOUND);
    return static_cast<int32_t>(ix->head()->ptr);
}

// Where a handle stands, kept while a move may still be undone.
struct Standing {
    int32_t curRecord, recnum, state;
    int32_t indexRecord = 0;
    uint32_t indexSerial = 0;
    uint8_t indexKey[IsMaxKey] = {};

    explicit Standing(const isctx* ctx) : curRecord(ctx->curRecord), recnum(ctx->recnum), state(ctx->state) {
        // Physical order has no index position to keep. restore makes the same test, so the move
        // in between must not change curIndex.
        if (ctx->physicalOrder()) return;
        const isindex* ix = ctx->indexes[ctx->curIndex].get();
        indexRecord = ix->curRecord;
        indexSerial = ix->curSerial;
        std::memcpy(indexKey, ix->curKey, sizeof indexKey);
    }
    // Puts back the saved entry, not the path through the tree; is_tree_refind gets from the one
    // to the other.
    void restore(isctx* ctx) const {
        ctx->curRecord = curRecord;
        ctx->recnum = recnum;
        ctx->state = state;
        if (ctx->physicalOrder()) return;
        isindex* ix = ctx->indexes[ctx->curIndex].get();
        ix->curRecord = indexRecord;
        ix->curSerial = indexSerial;
        std::memcpy(ix->curKey, indexKey, sizeof indexKey);
    }
};

// The handle moves before the change is committed, so the move sees what the files will
// show even while they do not carry the change yet; a commit that fails puts it back.
template <class Move>
void commit_moved(isctx* ctx, Move move) {
    // Taken before the move, and restored whether the move or the commit raises.
    const Standing before(ctx);
    try {
        move();
        end_write(ctx);
    } catch (const IsRaised&) {
        before.restore(ctx);
        throw;
    }
}

// With moved, the handle moves to the new record as the change is committed.
int32_t record_write(isctx* ctx, const uint8_t* record, bool* moved = nullptr) {
    // The number comes first, as both the lock and the keys need it.
    int32_t n = is_free_alloc(ctx, 2);
    bool locked = false;
    // Locked before any key goes in. The flag makes sure the failure path below releases a lock
    // only if this call got it.
    if (ctx->state & IssLockNew) {
        if (!is_rec_lock(ctx, n, true)) is_raise(ctx, ISE_LOCKED);
        locked = true;
    }
    try {
        uint8_t key[IsMaxKey];
        for (int i = 0; i < ctx->nindex(); ++i) {
            // is_slot_write stores the same recMask in the slot, so that a later delete or rewrite
            // knows which indexes hold the record.
            if (!in_index(ctx, ctx->recMask, i)) continue;
            isindex* ix = ctx->indexes[i].get();
            is_key_build(ix, key, record);
            if (!is_key_null(ix, key)) is_key_insert(ctx, ix, key, n);
        }
        is_slot_write(ctx, record, n);
        // Runs even when moved is null: the move then does nothing, but the commit takes place
        // here.
        commit_moved(ctx, [&] {
            if (moved) *moved = is_goto(ctx, n);
        });
    } catch (const IsRaised&) {
        if (locked) {
            try {
                is_rec_unlock(ctx, n);
            } catch (const IsRaised&) {
                // The write's own error is rethrown below; it is the one the caller needs.
            }
        }
        throw;
    }
    ctx->recnum = n;
    return n;
}

// In a keys-only file the record is just the source of the key, and recnum, set beforehand,
// becomes the entry's pointer.
void key_write(isctx* ctx, const uint8_t* record) {
    // The pointer is a record number of 31 bits; 0 would read as no record.
    if (ctx->recnum < 1) is_raise(ctx, ISE_BADARG);
    isindex* ix = ctx->indexes[0].get();
    uint8_t key[IsMaxKey];
    is_key_build(ix, key, record);
    is_key_insert(ctx, ix, key, ctx->recnum);
    end_write(ctx);
}

// Gives the new record number, or 0 for a keys-only file. With neither slots nor an index there is
// no place for the record.
int write_new(isctx* ctx, const uint8_t* record) {
    if (ctx->nindex() == 0 && !data_file(ctx)) is_raise(ctx, ISE_BADARG);
    if (data_file(ctx)) return record_write(ctx, record);
    key_write(ctx, record);
    return 0;
}

void check_record_lock(isctx* ctx, int32_t n) {
    // Under IssLockedUpdate the handle must hold the record's lock itself; otherwise it is enough
    // that no one else's lock is in the way.
    if ((ctx->state & IssLockedUpdate) && !is_rec_held(ctx, n)) is_raise(ctx, ISE_NOCURRENT);
    if (!is_rec_free(ctx, n)) is_raise(ctx, ISE_LOCKED);
}

// Changes just the index entries that differ and then the slot. Where an entry moves, the old one
// is deleted before the new one goes in.
void record_rewrite(isctx* ctx, const uint8_t* record, int32_t n) {
    check_record_lock(ctx, n);
    is_slot_read(ctx, nullptr, n);
    if (!is_slot_live(ctx)) is_raise(ctx, ISE_NOCURRENT);
    uint32_t oldMask = is_slot_mask(ctx);
    // A copy, because ctx->slot is shared by the slot functions and is_slot_write fills it with
    // the new record.
    std::vector<uint8_t> old(ctx->slot.begin(), ctx->slot.begin() + ctx->recordLength);
    uint8_t newKey[IsMaxKey], oldKey[IsMaxKey];
    for (int i = 0; i < ctx->nindex(); ++i) {
        isindex* ix = ctx->indexes[i].get();
        is_key_build(ix, newKey, record);
        is_key_build(ix, oldKey, old.data());
        bool inNew = in_index(ctx, ctx->recMask, i) && !is_key_null(ix, newKey);
        bool inOld = in_index(ctx, oldMask, i) && !is_key_null(ix, oldKey);
        bool changed = std::memcmp(newKey, oldKey, ix->keylen) != 0;
        // Nothing to do when the record is in the index neither before nor after, or in it both
        // times with the same key. A key going from 5 to 7 deletes 5 and inserts 7; one going from
        // null to 7 only inserts.
        if (inOld == inNew && (!inOld || !changed)) continue;
        if (inOld) is_key_delete(ctx, ix, oldKey, n);
        if (inNew) is_key_insert(ctx, ix, newKey, n);
    }
    // The same bytes again change nothing: no write, and no change for other openers.
    bool same = !(ctx->mode & ISM_VARLEN) && std::memcmp(record, old.data(), old.size()) == 0 &&
                (!(ctx->mode & ISM_RECMASK) || oldMask == ctx->recMask);
    if (!same) is_slot_write(ctx, record, n);
    ctx->recnum = n;
}

// The index a keys-only file keeps its records in; a file without one has no current record.
isindex* keys_index(isctx* ctx) {
    if (ctx->nindex() == 0) is_raise(ctx, ISE_NOCURRENT);
    return ctx->indexes[0].get();
}

// Keys-only files keep the record as the key; the index must still stand on it.
void check_key_position(isctx* ctx) {
    isindex* ix = keys_index(ctx);
    // A result of 2 means the index stands on another entry because the saved one is gone, so it
    // counts as no current record.
    if (is_tree_refind(ctx, ix) != 1) is_raise(ctx, ISE_NOCURRENT);
}

void key_rewrite(isctx* ctx, const uint8_t* record, bool check) {
    isindex* ix = keys_index(ctx);
    if (check) check_key_position(ctx);
    uint8_t key[IsMaxKey];
    is_key_build(ix, key, record);
    // The pointer counts as well as the key: with the same key, curRecord 5 and recnum 9, the
    // entry is replaced by one pointing to 9.
    if (std::memcmp(key, ix->curKey, ix->keylen) != 0 || ix->curRecord != ctx->recnum) {
        is_key_delete(ctx, ix, nullptr, ix->curRecord);
        is_key_insert(ctx, ix, key, ctx->recnum);
    }
}

// Takes the record out of its indexes, marks the slot deleted, frees the number for reuse and
// gives up the record's lock.
void record_delete(isctx* ctx, int32_t n) {
    check_record_lock(ctx, n);
    is_slot_read(ctx, nullptr, n);
    if (!is_slot_live(ctx)) is_raise(ctx, ISE_NOCURRENT);
    // The mask in the slot, not ctx->recMask, says which indexes got an entry; the handle's mask
    // may have changed since the record was written.
    uint32_t mask = is_slot_mask(ctx);
    std::vector<uint8_t> old(ctx->slot.begin(), ctx->slot.begin() + ctx->recordLength);
    uint8_t key[IsMaxKey];
    for (int i = 0; i < ctx->nindex(); ++i) {
        if (!in_index(ctx, mask, i)) continue;
        isindex* ix = ctx->indexes[i].get();
        is_key_build(ix, key, old.data());
        // A missing entry means index and data disagree; the call stops before the slot is marked
        // deleted.
        if (!is_key_null(ix, key) && !is_key_delete(ctx, ix, key, n)) is_raise(ctx, ISE_NOTFOUND);
    }
    is_slot_erase(ctx, n);
    is_free_release(ctx, 2, n);
    is_rec_unlock(ctx, n);
}

// With a null key the entry the index stands on is deleted. isdelete has just searched for it and
// needs no check; isdelcurr has to find the saved entry again first.
void key_delete_current(isctx* ctx, bool check) {
    if (check) check_key_position(ctx);
    if (!is_key_delete(ctx, keys_index(ctx), nullptr, 0)) is_raise(ctx, ISE_NOCURRENT);
}

}  // namespace

int iswrite(int handle, const void* record) {
    return is_handle_call(handle, [&](isctx* ctx) {
        begin_write(ctx);
        write_new(ctx, static_cast<const uint8_t*>(record));
        return 0;
    });
}

int iswritelock(int handle, const void* record) {
    return is_handle_call(handle, [&](isctx* ctx) {
        begin_write(ctx);
        need_data_file(ctx);
        ctx->state |= IssLockNew;
        try {
            record_write(ctx, static_cast<const uint8_t*>(record));
        } catch (const IsRaised&) {
            // Cleared on both ways out, as the flag belongs to this call alone. A failed commit
            // restores the saved state with the flag still set, so clearing it has to come after
            // record_write.
            ctx->state &= ~IssLockNew;
            throw;
        }
        ctx->state &= ~IssLockNew;
        return 0;
    });
}

int iswrcurr(int handle, const void* record) {
    return is_handle_call(handle, [&](isctx* ctx) {
        begin_write(ctx);
        need_data_file(ctx);
        // Stays false when is_goto cannot reach the new record, for example if it reports no entry
        // in the current order.
        bool moved = false;
        record_write(ctx, static_cast<const uint8_t*>(record), &moved);
        // The record stays written whatever the move to it gives; that is the call's result.
        if (!moved) is_raise(ctx, ISE_NOTFOUND);
        return 0;
    });
}

int isrewrite(int handle, const void* record) {
    return is_handle_call(handle, [&](isctx* ctx) {
        begin_write(ctx);
        need_data_file(ctx);
        auto* rec = static_cast<const uint8_t*>(record);
        // The record is found by its own primary key, so this call cannot change that key;
        // isrewrec and isrewcurr can, since they go by number or position.
        record_rewrite(ctx, rec, find_primary(ctx, rec));
        end_write(ctx);
        return 0;
    });
}

int isrewrec(int handle, int32_t recordNumber, const void* record) {
    return is_handle_call(handle, [&](isctx* ctx) {
        begin_write(ctx);
        need_data_file(ctx);
        record_rewrite(ctx, static_cast<const uint8_t*>(record), recordNumber);
        end_write(ctx);
        return 0;
    });
}

int isrewcurr(int handle, const void* record) {
    return is_handle_call(handle, [&](isctx* ctx) {
        begin_write(ctx);
        auto* rec = static_cast<const uint8_t*>(record);
        if (data_file(ctx))
            record_rewrite(ctx, rec, is_current_record(ctx));
        else
            key_rewrite(ctx, rec, true);
        end_write(ctx);
        return 0;
    });
}

// In a data file this is two operations: a read that moves to the next record, then a write that
// replaces the one left behind. A keys-only file does both in one.
int isrewnext(int handle, const void* record) {
    return is_handle_call(handle, [&](isctx* ctx) {
        auto* rec = static_cast<const uint8_t*>(record);
        if (!data_file(ctx)) {
            begin_write(ctx);
            key_rewrite(ctx, rec, true);
            // Moved on the change before its commit, as a write that moves to its record.
            commit_moved(ctx, [&] { is_position(ctx, ISR_NEXT, nullptr); });
            return 0;
        }
        // Fetched before the read operation so there is a number to rewrite even if that operation
        // fails early. It is fetched again after the refresh.
        int32_t current = is_current_record(ctx);
        bool moveFailed = false;
        try {
            is_enter(ctx, ISOP_READ);
            is_op_lock_read(ctx);
            is_refresh(ctx);
            current = is_current_record(ctx);
            if (is_position(ctx, ISR_NEXT, nullptr))
                ctx->state &= ~(IssNextIsCurrent | IssPrevIsCurrent | IssNoCurrent);
            is_op_unlock(ctx);
        } catch (const IsRaised&) {
            moveFailed = true;
        }
        // record_rewrite sets recnum to the record it replaces. Moving from 12 to 15, it rewrites
        // 12 and leaves recnum at 12; the saved 15 is put back after the commit.
        int32_t moved = ctx->recnum;
        begin_write(ctx);
        record_rewrite(ctx, rec, current);
        end_write(ctx);
        ctx->recnum = moved;
        // The replacement is made all the same; the failed move is the call's result.
        if (moveFailed) {
            // Set directly rather than raised, as the write operation has already ended.
            ctx->error = ISE_ENDFILE;
            ctx->detail = 0;
            return -1;
        }
        return 0;
    });
}

int isdelete(int handle, const void* record) {
    return is_handle_call(handle, [&](isctx* ctx) {
        begin_write(ctx);
        auto* rec = static_cast<const uint8_t*>(record);
        if (!data_file(ctx)) {
            isindex* ix = primary(ctx);
            uint8_t key[IsMaxKey];
            is_key_build(ix, key, rec);
            // The same search as find_primary, but what matters here is where it leaves the index:
            // key_delete_current deletes the entry it stands on.
            ix->compareLength = ix->keylen;
            if (is_tree_empty(ix) || !is_tree_find_ge(ctx, ix, key) || !is_key_equal(ix, ix->head()->key, key))
                is_raise(ctx, ISE_NOTFOUND);
            key_delete_current(ctx, false);
        } else {
            record_delete(ctx, find_primary(ctx, rec));
        }
        end_write(ctx);
        return 0;
    });
}

int isdelrec(int handle, int32_t recordNumber) {
    return is_handle_call(handle, [&](isctx* ctx) {
        begin_write(ctx);
        need_data_file(ctx);
        // Works by number, so no unique primary index is needed.
        record_delete(ctx, recordNumber);
        end_write(ctx);
        return 0;
    });
}

int isdelcurr(int handle) {
    return is_handle_call(handle, [&](isctx* ctx) {
        begin_write(ctx);
        if (ctx->state & IssNoCurrent) is_raise(ctx, ISE_NOCURRENT);
        if (data_file(ctx))
            record_delete(ctx, is_current_record(ctx));
        else
            key_delete_current(ctx, true);
        end_write(ctx);
        return 0;
    });
}

int issetunique(int handle, int32_t value) {
    return is_handle_call(handle, [&](isctx* ctx) {
        begin_write(ctx);
        // The next isuniqueid gives out exactly this value.
        ctx->uniqueId = value;
        end_write(ctx);
        return 0;
    });
}

int isuniqueid(int handle, int32_t* value) {
    return is_handle_call(handle, [&](isctx* ctx) {
        begin_write(ctx);
        if (value) *value = ctx->uniqueId;
        // Computed in 64 bits, as adding 1 to 2147483647 would overflow 32; the counter then
        // starts again at 1. A null value pointer still uses up a number.
        int64_t next = static_cast<int64_t>(ctx->uniqueId) + 1;
        ctx->uniqueId = next > INT32_MAX ? 1 : static_cast<int32_t>(next);
        end_write(ctx);
        return 0;
    });
}

// Sets a flag of this handle alone, so no file lock or refresh is needed. check_record_lock reads
// it on later rewrites and deletes.
int islockedupdate(int handle, int on) {
    return is_handle_call(handle, [&](isctx* ctx) {
        is_enter(ctx, ISOP_CONTROL);
        if (on)
            ctx->state |= IssLockedUpdate;
        else
            ctx->state &= ~IssLockedUpdate;
        ctx->curOp = 0;
        return 0;
    });
}

// Goes without is_handle_call and so reports a bad handle itself. The mask applies to records
// written from now on; in files without ISM_RECMASK it is kept but has no effect.
int issetmask(int handle, uint32_t mask) {
    isctx* ctx = is_lookup(handle);
    if (!ctx) {
        is_error = ISE_NOTOPEN;
        return -1;
    }
    ctx->recMask = mask;
    return 0;
}
