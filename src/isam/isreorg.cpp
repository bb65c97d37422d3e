// Adding and removing indexes, switching the reuse of deleted records, the user area.
#include "isam/isentries.h"
#include "isam/isframe.h"

#include <cstring>
#include <set>
#include <vector>

namespace {

// Structure changes need the file to themselves for their whole run.
void take_file(isctx* ctx) {
    // Another opener in this process is refused before the upgrade, so a refusal leaves nothing to
    // give back; callers can therefore call this outside their try.
    if (ctx->mode & ISM_EXCLUSIVE) return;
    if (is_shared_in_process(ctx)) is_raise(ctx, ISE_FILELOCKED);
    is_open_lock_upgrade(ctx);
}

void give_back_file(isctx* ctx) {
    if (ctx->mode & ISM_EXCLUSIVE) return;
    is_open_lock_downgrade(ctx);
}

void give_back_quietly(isctx* ctx) {
    try {
        give_back_file(ctx);
    } catch (const IsRaised&) {
        // Only on paths that already fail, and their error stands; an open lock the
        // downgrade leaves exclusive goes when the lock file closes.
    }
}

// curOp is cleared last: is_journal_staging looks at it, so the writes above still count as part
// of the write operation.
void finish_change(isctx* ctx) {
    is_free_flush(ctx);
    is_header_write(ctx);
    ctx->curOp = 0;
}

// Enters the live records, from number 1 to the last, in index i. Passing nullptr to is_slot_read
// leaves the record in ctx->slot, where the calls after it look for state, mask and key.
void fill_index(isctx* ctx, int i) {
    isindex* ix = ctx->indexes[i].get();
    uint8_t key[IsMaxKey];
    for (int32_t n = 1; n <= ctx->freeLists[1].last; ++n) {
        is_slot_read(ctx, nullptr, n);
        if (!is_slot_live(ctx)) continue;
        // A set bit keeps the record out: for index 2 the bit is 1 << 2 = 4, so a mask of 5 leaves
        // it out of indexes 0 and 2.
        if ((ctx->mode & ISM_RECMASK) && (is_slot_mask(ctx) & (1u << i))) continue;
        is_key_build(ix, key, ctx->slot.data());
        if (is_key_null(ix, key)) continue;
        is_key_insert(ctx, ix, key, n);
        is_path_flush(ctx, i);
    }
}

// The checks run before the file is taken, so they fail with nothing to undo. A key without parts
// stands for physical order, which can be added once, and only while there is no index.
void add_index(isctx* ctx, const iskeyspec& key) {
    is_enter(ctx, ISOP_WRITE);
    if (ctx->nindex() > 0) {
        if (key.nparts == 0) is_raise(ctx, ISE_PRIMKEY);
        if (ctx->recordLength == 0) is_raise(ctx, ISE_BADARG);
        if (ctx->nindex() >= IsMaxIndexes) is_raise(ctx, ISE_BADKEY);
    }
    bool physicalTwice = key.nparts == 0 && (ctx->state & IssPhysical);
    if (physicalTwice || (!(ctx->mode & ISM_RECMASK) && key.nparts > 0 && is_keydesc_find(ctx, key) >= 0))
        is_raise(ctx, ISE_KEYEXISTS);
    if (!is_keydesc_check(key, ctx->recordLength)) is_raise(ctx, ISE_BADKEY);
    take_file(ctx);
    int before = ctx->nindex();
    // Read before the append changes the count: with 3 indexes physical order is number 3, which
    // the new index takes, so curIndex must become 4.
    bool physical = ctx->physicalOrder();
    try {
        is_refresh(ctx);
        is_keydesc_append(ctx, key);
        // Physical order is numbered after the last index; it stays selected.
        if (physical) ctx->curIndex = ctx->nindex();
        if (ctx->nindex() > before) {
            isindex* ix = ctx->indexes[before].get();
            is_path_init(ctx, ix, ix->desc.root);
            fill_index(ctx, before);
        }
        finish_change(ctx);
    } catch (const IsRaised&) {
        // The raise has put the files back; the half-built index leaves the handle too.
        if (ctx->nindex() > before) is_index_remove(ctx, before);
        give_back_quietly(ctx);
        throw;
    }
    // Outside the try, as the change is finished by now: a failed downgrade must not take the
    // index from the handle.
    give_back_file(ctx);
}

// Every node of the tree, root first; a tree that loops or reaches outside the file is corrupt.
std::vector<int32_t> tree_nodes(isctx* ctx, isindex* ix) {
    std::vector<int32_t> nodes{ix->desc.root};
    std::set<int32_t> seen{ix->desc.root};
    std::vector<uint8_t> bytes(ctx->nodeSize);
    // nodes is both result and queue: children join its end while the loop runs, so root 1 with
    // children 4 and 7 gives 1, 4, 7 and then the children of 4.
    for (size_t k = 0; k < nodes.size(); ++k) {
        isnodebuf nb;
        nb.number = nodes[k];
        nb.bytes = bytes.data();
        is_node_get(ctx, bytes.data(), nb.number);
        is_node_validate(ctx, ix, &nb);
        // At level 0 the pointers lead to records, not nodes.
        if (nb.level == 0) continue;
        isentrylist list;
        is_entries_decode(ctx, ix, &nb, list);
        for (uint32_t child : list.ptrs)
            if (!seen.insert(static_cast<int32_t>(child)).second) is_fatal(ctx, "ISREORG", 1);
        nodes.insert(nodes.end(), list.ptrs.begin(), list.ptrs.end());
    }
    return nodes;
}

void delete_index(isctx* ctx, const iskeyspec& key) {
    is_enter(ctx, ISOP_WRITE);
    bool physical = ctx->state & IssPhysical;
    // One way to reach the records must remain: with physical order the last index may go, without
    // it one index has to stay.
    if ((physical && ctx->nindex() == 0) || (!physical && ctx->nindex() == 1)) is_raise(ctx, ISE_PRIMKEY);
    int i = key.nparts == 0 ? -1 : is_keydesc_find(ctx, key);
    if (i < 0) is_raise(ctx, ISE_BADKEY);
    take_file(ctx);
    try {
        is_refresh(ctx);
        isindex* ix = ctx->indexes[i].get();
        // The walk is complete before the first release, so a corrupt tree shows up while none of
        // its nodes is free yet.
        for (int32_t node : tree_nodes(ctx, ix)) is_free_release(ctx, 1, node);
        is_keydesc_remove(ctx, ix->desc.root);
        finish_change(ctx);
    } catch (const IsRaised&) {
        give_back_quietly(ctx);
        throw;
    }
    // Done after finish_change, so that on failure the handle still has the index.
    is_index_remove(ctx, i);
    give_back_file(ctx);
}

void set_append_only(isctx* ctx, bool on) {
    is_enter(ctx, ISOP_WRITE);
    is_op_lock_write(ctx);
    is_refresh(ctx);
    bool was = ctx->state & IssAppendOnly;
    if (on && !was) {
        if (ctx->recordLength > 0) is_free_clear_data(ctx, 2);
        ctx->state |= IssAppendOnly;
    } else if (!on && was) {
        ctx->state &= ~IssAppendOnly;
        // While deleted slots are not reused, their state byte is what tells them apart, so the
        // free list is rebuilt from a pass over the slots. A keys-only file has record length 0
        // and skips it.
        for (int32_t n = ctx->freeLists[1].last; n >= 1 && ctx->recordLength > 0; --n)
            if (is_slot_deleted(ctx, n)) is_free_release(ctx, 2, n);
    }
    finish_change(ctx);
    is_op_unlock(ctx);
}

}  // namespace

int isaddindex(int handle, const iskeyspec* key) {
    return is_handle_call(handle, [&](isctx* ctx) {
        if (!key) {
            is_enter(ctx, ISOP_WRITE);
            is_raise(ctx, ISE_BADARG);
        }
        add_index(ctx, *key);
        return 0;
    });
}

int isdelindex(int handle, const iskeyspec* key) {
    return is_handle_call(handle, [&](isctx* ctx) {
        if (!key) {
            is_enter(ctx, ISOP_WRITE);
            is_raise(ctx, ISE_BADARG);
        }
        delete_index(ctx, *key);
        return 0;
    });
}

int isappendonly(int handle, int on) {
    return is_handle_call(handle, [&](isctx* ctx) {
        set_append_only(ctx, on != 0);
        return 0;
    });
}

int is_user_area(int handle, uint8_t* bytes, int direction) {
    return is_handle_call(handle, [&](isctx* ctx) {
        is_enter(ctx, ISOP_CONTROL);
        if (!bytes || (direction != IsUserRead && direction != IsUserWrite)) is_raise(ctx, ISE_BADARG);
        uint8_t* area = ctx->header.data() + ctx->nodeSize - IshUserAreaFromEnd;
        if (direction == IsUserRead) {
            is_op_lock_read(ctx);
            is_refresh(ctx);
            std::memcpy(bytes, area, IsUserAreaSize);
        } else {
            is_op_lock_write(ctx);
            is_refresh(ctx);
            // Later header writes send the same bytes in memory; unless the old ones are put back,
            // the refused ones would go out with the next change.
            uint8_t kept[IsUserAreaSize];
            std::memcpy(kept, area, IsUserAreaSize);
            std::memcpy(area, bytes, IsUserAreaSize);
            try {
                is_header_write(ctx);
            } catch (const IsRaised&) {
                std::memcpy(area, kept, IsUserAreaSize);
                throw;
            }
        }
        is_op_unlock(ctx);
        ctx->curOp = 0;
        return 0;
    });
}
