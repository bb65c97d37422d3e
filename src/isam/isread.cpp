// Positioning in physical or index order, and the reading calls.
#include "isam/isframe.h"

#include <cstring>

namespace {

// Positions a handle and reads records, either in slot order or along the selected index; curIndex
// equal to the index count stands for slot order. A read takes the operation lock, refreshes the
// handle, moves with physical_position or index_position, settles the record lock, and only then
// copies the record out. Both orders put the record found in recnum, while each index also keeps
// its own saved key, serial and record number. The state flags IssNextIsCurrent and
// IssPrevIsCurrent carry over from one call to the next and make a relative read return the
// current record instead of stepping past it.
constexpr int MaxLockRounds = 64;

// Walks the slots from a start chosen by mode and skips deleted ones in the direction of travel.
// With last = 5 and curRecord = 3, ISR_NEXT starts at 4; if 4 and 5 are deleted, n reaches 6 and
// the result is false. curRecord and recnum change only on success, so a failed move keeps the old
// place.
bool physical_position(isctx* ctx, int mode) {
    int32_t last = ctx->freeLists[1].last;
    if (ctx->recordLength == 0 || last == 0) return false;
    int32_t start;
    int direction = 1;
    switch (mode) {
    case ISR_FIRST: start = 1; break;
    case ISR_LAST:
        start = last;
        direction = -1;
        break;
    case ISR_NEXT:
    case ISR_GREATER: start = ctx->curRecord + 1; break;
    case ISR_PREV:
        start = ctx->curRecord - 1;
        direction = -1;
        break;
    case ISR_EQUAL:
        // Direction 0 forbids skipping: an exact request for a deleted slot fails instead of
        // sliding to a neighbour. The wanted number must already be in recnum, as is_goto
        // arranges.
        start = ctx->recnum;
        direction = 0;
        break;
    default: start = ctx->curRecord; break;
    }
    if (start < 1 || start > last) return false;
    int32_t n = start;
    if (is_slot_deleted(ctx, n)) {
        if (direction == 0) return false;
        do {
            n += direction;
            if (n < 1 || n > last) return false;
        } while (is_slot_deleted(ctx, n));
    }
    // With no caller buffer the record stays in ctx->slot, from where read_once copies it without
    // a second read.
    is_slot_read(ctx, nullptr, n);
    ctx->curRecord = ctx->recnum = n;
    return true;
}

// Copies the entry out of the node buffer, because the buffer may be reread or recycled before the
// next call; relative moves then find their way back from this copy.
void save_position(isctx* ctx, isindex* ix) {
    isnodebuf* head = ix->head();
    std::memcpy(ix->curKey, head->key, ix->keylen);
    ix->curRecord = static_cast<int32_t>(head->ptr);
    ix->curSerial = head->serial;
    ctx->recnum = ix->curRecord;
}

// Moves along the selected index. Callers set compareLength beforehand, and the saved position
// changes only when an entry is found.
bool index_position(isctx* ctx, int mode, const uint8_t* record) {
    isindex* ix = ctx->indexes[ctx->curIndex].get();
    if (is_tree_empty(ix)) return false;
    bool found = false;
    switch (mode) {
    case ISR_FIRST: found = is_tree_first(ctx, ix); break;
    case ISR_LAST: found = is_tree_last(ctx, ix); break;
    case ISR_NEXT:
    case ISR_PREV:
    case ISR_CURRENT: {
        // A saved record number of 0 means no position yet. Files without record data are exempt,
        // since there the number says nothing about it.
        if (ctx->recordLength > 0 && ix->curRecord == 0) return false;
        // The saved entry may have been removed since. State 1 means it is still there, 2 that the
        // path already stands on the entry after it, so ISR_NEXT must not step again, and 0 that
        // nothing follows, so ISR_PREV takes the last entry.
        int state = is_tree_refind(ctx, ix);
        if (mode == ISR_NEXT)
            found = state == 2 || (state == 1 && is_tree_next(ctx, ix));
        else if (mode == ISR_PREV)
            found = state == 0 ? is_tree_last(ctx, ix) : is_tree_prev(ctx, ix);
        else
            found = state != 0;
        break;
    }
    default: {
        if (!record) is_raise(ctx, ISE_BADARG);
        uint8_t key[IsMaxKey];
        is_key_build(ix, key, record);
        found = mode == ISR_GREATER ? is_tree_find_gt(ctx, ix, key) : is_tree_find_ge(ctx, ix, key);
        if (found && mode == ISR_EQUAL) found = is_key_equal(ix, ix->head()->key, key);
        break;
    }
    }
    if (found) save_position(ctx, ix);
    return found;
}

// A start at the first or last record of an empty file is no error (0); a read there is
// ISE_ENDFILE.
int not_found_error(int mode, bool start) {
    switch (mode) {
    case ISR_FIRST:
    case ISR_LAST: return start ? 0 : ISE_ENDFILE;
    case ISR_NEXT:
    case ISR_PREV: return ISE_ENDFILE;
    case ISR_CURRENT: return ISE_NOCURRENT;
    default: return ISE_NOTFOUND;
    }
}

bool key_search(int mode) { return mode == ISR_EQUAL || mode == ISR_GREATER || mode == ISR_GTEQ; }

// The refresh comes after the lock, so that what it loads cannot be changed by a writer before the
// read uses it.
void begin_read(isctx* ctx) {
    is_enter(ctx, ISOP_READ);
    is_op_lock_read(ctx);
    is_refresh(ctx);
}

// One complete read without the filter. The low byte of fullMode is the positioning mode, the next
// byte the lock bits.
int read_once(isctx* ctx, uint8_t* record, int fullMode) {
    begin_read(ctx);
    int lockBits = fullMode & 0xFF00;
    int mode = fullMode & 0xFF;
    if (mode > ISR_GTEQ) is_raise(ctx, ISE_BADARG);
    if (lockBits && ctx->recordLength == 0) is_raise(ctx, ISE_BADARG);
    if (ctx->mode & ISM_AUTOLOCK) {
        is_rec_unlock_all(ctx);
        // Automatic locking overrides the caller's bits: the previous record is let go, and the
        // new one is waited for and kept.
        lockBits = ISR_KEEPLOCK | ISR_WAIT;
    }
    if (!ctx->physicalOrder()) {
        isindex* ix = ctx->indexes[ctx->curIndex].get();
        ix->compareLength = key_search(mode) ? ix->startLength : ix->keylen;
    }
    int effective = mode;
    // After isstart with ISR_FIRST on an empty index there is no entry to return to, so the next
    // ISR_NEXT becomes ISR_FIRST and finds records added since.
    bool savedNone = !ctx->physicalOrder() && ctx->indexes[ctx->curIndex]->curRecord == 0;
    if (mode == ISR_NEXT && (ctx->state & IssNextIsCurrent)) effective = savedNone ? ISR_FIRST : ISR_CURRENT;
    if (mode == ISR_PREV && (ctx->state & IssPrevIsCurrent)) effective = savedNone ? ISR_LAST : ISR_CURRENT;
    bool lockRefused = false;
    for (int round = 0;; ++round) {
        bool found = ctx->physicalOrder() ? physical_position(ctx, effective) : index_position(ctx, effective, record);
        if (!found) {
            // Running off the end leaves the position on the last record, so turning round must
            // return that record first: after 4, 5, end, ISR_PREV gives 5, not 4.
            if (mode == ISR_NEXT) ctx->state |= IssPrevIsCurrent;
            if (mode == ISR_PREV) ctx->state |= IssNextIsCurrent;
            is_raise(ctx, not_found_error(mode, false));
        }
        if (!lockBits) break;
        int32_t n = ctx->recnum;
        // Without ISR_KEEPLOCK the lock only tests whether the record is free. One the handle held
        // before this call must survive the test.
        bool had = is_rec_in_table(ctx, n);
        if (is_rec_lock(ctx, n, false)) {
            if (!(lockBits & ISR_KEEPLOCK) && !had) is_rec_unlock(ctx, n);
            break;
        }
        if (!(lockBits & ISR_WAIT)) {
            lockRefused = true;
            break;
        }
        // Another handle of this process can only let go after this call returns.
        if (is_held_by_other(ctx, n) || round >= MaxLockRounds) is_raise(ctx, ISE_LOCKED);
        // The operation lock is dropped while waiting, or the holder could be kept from finishing
        // its own write. The record lock won is released too, and the loop positions and locks
        // afresh, as the record may have changed or gone. After MaxLockRounds such waits the read
        // gives up.
        is_op_unlock(ctx);
        if (!is_rec_lock(ctx, n, true)) is_raise(ctx, ISE_LOCKED);
        is_rec_unlock(ctx, n);
        is_op_lock_read(ctx);
        is_refresh(ctx);
        // The first round already moved the position. Going from 3 to a locked 4, a repeated
        // ISR_NEXT would land on 5 and lose 4.
        if (effective == ISR_NEXT || effective == ISR_PREV) effective = ISR_CURRENT;
    }
    ctx->state &= ~(IssNoCurrent | IssNextIsCurrent | IssPrevIsCurrent);
    if (ctx->recordLength == 0) {
        // Such a file has no data slots; the record is rebuilt from the saved key.
        is_key_store(ctx->indexes[0].get(), record, ctx->indexes[0]->curKey);
    } else if (ctx->physicalOrder()) {
        std::memcpy(record, ctx->slot.data(), ctx->recordLength);
        ctx->recMask = is_slot_mask(ctx);
    } else {
        is_slot_read(ctx, record, ctx->recnum);
        ctx->recMask = is_slot_mask(ctx);
    }
    // Raised only now, so a refused lock still delivers the record and moves the position.
    if (lockRefused) is_raise(ctx, ISE_LOCKED);
    is_op_unlock(ctx);
    return 0;
}

// The mode that continues a scan after the filter rejects a record; -1 where the request names a
// single record and nothing can follow.
int filter_next_mode(int mode) {
    switch (mode) {
    case ISR_FIRST:
    case ISR_NEXT: return ISR_NEXT;
    case ISR_LAST:
    case ISR_PREV: return ISR_PREV;
    case ISR_GREATER:
    case ISR_GTEQ: return ISR_GREATER;
    default: return -1;
    }
}

}  // namespace

bool is_position(isctx* ctx, int mode, const uint8_t* record) {
    return ctx->physicalOrder() ? physical_position(ctx, mode) : index_position(ctx, mode, record);
}

int32_t is_current_record(const isctx* ctx) {
    return ctx->physicalOrder() ? ctx->curRecord : ctx->indexes[ctx->curIndex]->curRecord;
}

// Makes record n current in the selected order. In an index it rebuilds the key from the slot and
// walks the entries with that key until one points to n: if 3, 7 and 9 share it, 7 is reached on
// the second. Many duplicates make this a long walk.
bool is_goto(isctx* ctx, int32_t n) {
    if (ctx->recordLength == 0 || n < 1 || n > ctx->freeLists[1].last) return false;
    if (ctx->physicalOrder()) {
        ctx->recnum = n;
        return physical_position(ctx, ISR_EQUAL);
    }
    isindex* ix = ctx->indexes[ctx->curIndex].get();
    if (is_tree_empty(ix)) return false;
    is_slot_read(ctx, nullptr, n);
    uint8_t key[IsMaxKey];
    is_key_build(ix, key, ctx->slot.data());
    ix->compareLength = ix->keylen;
    if (!is_tree_find_ge(ctx, ix, key)) return false;
    while (is_key_equal(ix, ix->head()->key, key)) {
        if (ix->head()->ptr == static_cast<uint32_t>(n)) {
            save_position(ctx, ix);
            return true;
        }
        // With no serial the index holds no duplicates, so one mismatch settles it.
        if (ix->serialWidth == 0 || !is_tree_next(ctx, ix)) break;
    }
    return false;
}

int isread(int handle, void* record, int mode) {
    return is_handle_call(handle, [&](isctx* ctx) {
        auto* rec = static_cast<uint8_t*>(record);
        int result = read_once(ctx, rec, mode);
        if (!ctx->filter) return result;
        int askMode = mode & 0xFF;
        int next = mode;
        for (;;) {
            // The filter sees a clean error state, so a stale number never reads as its own.
            ctx->error = 0;
            is_error = 0;
            if (ctx->filter(handle, record, mode)) return 0;
            // A filter that rejects and sets is_error ends the scan, and its number becomes the
            // call's error.
            if (is_error != 0) {
                int number = is_error;
                ctx->error = number;
                throw IsRaised{number};
            }
            next = filter_next_mode(askMode);
            if (next < 0) is_raise(ctx, ISE_NOTFOUND);
            read_once(ctx, rec, next);
        }
    });
}

int isstart(int handle, const iskeyspec* key, int keyLength, void* record, int mode) {
    return is_handle_call(handle, [&](isctx* ctx) {
        begin_read(ctx);
        mode &= 0xFF;
        if (mode > ISR_GTEQ) is_raise(ctx, ISE_BADARG);
        if (ctx->mode & ISM_AUTOLOCK) is_rec_unlock_all(ctx);
        if (key) {
            int found = is_keydesc_find(ctx, *key);
            if (found < 0) is_raise(ctx, ISE_BADKEY);
            if (found < ctx->nindex()) {
                isindex* ix = ctx->indexes[found].get();
                if (keyLength < 0 || keyLength > ix->keylen) is_raise(ctx, ISE_BADARG);
                // A length of 0 means the whole key. The length is remembered in startLength, so
                // later key searches by isread use it too.
                ix->startLength = keyLength ? keyLength : ix->keylen;
                ix->compareLength = ix->startLength;
            }
            ctx->curIndex = found;
            // Asked after curIndex changed, so this is the record last current in the new order,
            // not in the old. A failure is ignored here; the positioning below decides the
            // outcome.
            if (mode == ISR_NEXT || mode == ISR_PREV || mode == ISR_CURRENT) is_goto(ctx, is_current_record(ctx));
        }
        if (!ctx->physicalOrder()) {
            isindex* ix = ctx->indexes[ctx->curIndex].get();
            ix->compareLength = key_search(mode) ? ix->startLength : ix->keylen;
        }
        int effective = mode;
        if ((mode == ISR_NEXT && (ctx->state & IssNextIsCurrent)) ||
            (mode == ISR_PREV && (ctx->state & IssPrevIsCurrent)))
            effective = ISR_CURRENT;
        if (!is_position(ctx, effective, static_cast<const uint8_t*>(record))) {
            int error = not_found_error(mode, true);
            if (error) is_raise(ctx, error);
            // Only ISR_FIRST and ISR_LAST get here; 0 tells read_once to look for the first or
            // last entry afresh.
            if (!ctx->physicalOrder()) ctx->indexes[ctx->curIndex]->curRecord = 0;
        }
        ctx->state &= ~(IssNextIsCurrent | IssPrevIsCurrent | IssNoCurrent);
        // The started record has not been delivered yet, so the next ISR_NEXT read must return it:
        // a start on record 7 is followed by a read of 7, then of its successor.
        if (mode != ISR_NEXT) ctx->state |= IssNextIsCurrent;
        if (mode == ISR_LAST) ctx->state |= IssPrevIsCurrent;
        if (mode == ISR_FIRST || mode == ISR_LAST) ctx->state |= IssNoCurrent;
        is_op_unlock(ctx);
        return 0;
    });
}

int isgoto(int handle, int32_t recordNumber) {
    return is_handle_call(handle, [&](isctx* ctx) {
        is_enter(ctx, ISOP_CONTROL);
        is_op_lock_read(ctx);
        is_refresh(ctx);
        if (ctx->mode & ISM_AUTOLOCK) is_rec_unlock_all(ctx);
        if (!is_goto(ctx, recordNumber)) is_raise(ctx, ISE_NOTFOUND);
        is_op_unlock(ctx);
        return 0;
    });
}

namespace {
void select_index(isctx* ctx, int index) {
    is_enter(ctx, ISOP_READ);
    if (index < 0 || index > ctx->nindex()) is_raise(ctx, ISE_BADKEY);
    // Callers count indexes from 1, with 0 for slot order. With two indexes, 0, 1 and 2 become 2,
    // 0 and 1, and 3 is refused.
    ctx->curIndex = index == 0 ? ctx->nindex() : index - 1;
}
}  // namespace

int isselect(int handle, int index, int keep) {
    int result = is_handle_call(handle, [&](isctx* ctx) {
        select_index(ctx, index);
        return 0;
    });
    if (result < 0 || !keep) return result;
    // Finds the same record again in the new order. If that fails the error is returned, but the
    // new index stays selected.
    return isgoto(handle, *isrecnumref(handle));
}

int isselectgoto(int handle, int index, int32_t recordNumber) {
    int result = isselect(handle, index, 0);
    if (result < 0 || recordNumber == 0) return result;
    return isgoto(handle, recordNumber);
}

int isposition(int handle, int* index, int32_t* recordNumber) {
    return is_handle_call(handle, [&](isctx* ctx) {
        ctx->error = 0;
        ctx->detail = 0;
        if (index) *index = ctx->physicalOrder() ? 0 : ctx->curIndex + 1;
        if (recordNumber) *recordNumber = ctx->recnum;
        return 0;
    });
}

// Reads by number without moving: recnum, the current record and the saved keys are not set here,
// so a scan can go on afterwards.
int isreadrec(int handle, void* record, int32_t recordNumber) {
    return is_handle_call(handle, [&](isctx* ctx) {
        is_enter(ctx, ISOP_READ);
        if (ctx->recordLength == 0 || recordNumber < 1 || recordNumber > ctx->freeLists[1].last)
            is_raise(ctx, ISE_BADARG);
        is_slot_read(ctx, static_cast<uint8_t*>(record), recordNumber);
        if (!is_slot_live(ctx) && ctx->slot[ctx->recordLength] == 0) is_raise(ctx, ISE_NOTFOUND);
        ctx->recMask = is_slot_mask(ctx);
        return 0;
    });
}

// The pointer leads into the index's own saved key: the caller must not free it, and the next
// successful move in that index overwrites it. In slot order the result is null with is_error left
// as it was.
const uint8_t* iscurkey(int handle) {
    isctx* ctx = is_lookup(handle);
    if (!ctx) {
        is_error = ISE_NOTOPEN;
        return nullptr;
    }
    if (ctx->physicalOrder()) return nullptr;
    return ctx->indexes[ctx->curIndex]->curKey;
}

uint32_t isgetmask(int handle) {
    isctx* ctx = is_lookup(handle);
    if (!ctx) {
        is_error = ISE_NOTOPEN;
        return 0;
    }
    return ctx->recMask;
}
