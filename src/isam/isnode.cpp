// Node buffers, and stepping and searching inside one node.
#include "isam/isops.h"

#include <cstring>

// Holds one node's bytes in an isnodebuf and moves a cursor over its entries. cur and next are the
// offsets of the current entry and the one after it, and cur 0 means no position; key, ptr and
// serial are filled in whenever the cursor moves. Plain entries have a fixed size and are reached
// directly, while compressed ones build on the key before them and are expanded in order. A search
// leaves the cursor on its match, or on the last entry when there is none.
isnodebuf* is_node_new(isctx* ctx, int32_t number) {
    auto* nb = new isnodebuf;
    try {
        nb->bytes = static_cast<uint8_t*>(is_alloc(ctx, ctx->nodeSize));
    } catch (const IsRaised&) {
        delete nb;
        throw;
    }
    nb->number = number;
    return nb;
}

void is_node_free(isnodebuf* nb) {
    if (!nb) return;
    is_mem_free(nb->bytes);
    delete nb;
}

void is_node_dirty(isnodebuf* nb) {
    nb->state = 2;
    // Changed bytes may have shifted the entries, so the cursor is dropped and the next step
    // begins from the front.
    nb->cur = 0;
}

bool is_node_is_last(const isnodebuf* nb) { return nb->cur != 0 && nb->next == nb->used; }

namespace {

void take_fields(const isindex* ix, isnodebuf* nb) {
    // Both fields are found by counting back from next, which therefore must be set first. This
    // works for plain and compressed entries alike.
    nb->ptr = is_get_be32(nb->bytes + nb->next - 4) & ~IsRepeatBit;
    nb->serial = ix->serialWidth ? is_get_be32(nb->bytes + nb->next - 4 - ix->serialWidth) : 0;
}

void set_plain(const isindex* ix, isnodebuf* nb, int offset) {
    nb->cur = offset;
    nb->next = offset + ix->entrySize;
    std::memcpy(nb->key, nb->bytes + offset, ix->keylen);
    take_fields(ix, nb);
}

// Expands the entry at offset; nb->key must hold the previous entry's key.
void expand_at(isctx* ctx, const isindex* ix, isnodebuf* nb, int offset) {
    int next = is_entry_expand(nb->bytes, nb->used, nb->key, ix->flags, ix->keylen, ix->serialWidth, offset);
    if (next < 0) is_fatal(ctx, "ISCOMP", 70);
    nb->cur = offset;
    nb->next = next;
    take_fields(ix, nb);
}

// The 2-byte length word is part of used: 44 used with 14-byte entries gives 3.
int plain_count(const isindex* ix, const isnodebuf* nb) { return (nb->used - 2) / ix->entrySize; }

const uint8_t* plain_key(const isindex* ix, const isnodebuf* nb, int i) { return nb->bytes + 2 + i * ix->entrySize; }

// First entry whose key is not less (greater) than the key; count when there is none.
int plain_bound(const isindex* ix, const isnodebuf* nb, const uint8_t* key, bool greater) {
    int low = 0, high = plain_count(ix, nb);
    while (low < high) {
        int middle = low + (high - low) / 2;
        int c = is_key_compare(ix, plain_key(ix, nb, middle), key);
        // With keys 10, 20, 20, 30 and key 20, the search ends at 1 normally and at 3 with
        // greater.
        if (greater ? c <= 0 : c < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

bool find(isctx* ctx, isindex* ix, isnodebuf* nb, const uint8_t* key, bool greater) {
    if (nb->used <= 2) return false;
    if (!ix->compressed) {
        int count = plain_count(ix, nb);
        int i = plain_bound(ix, nb, key, greater);
        bool found = i < count;
        set_plain(ix, nb, 2 + (found ? i : count - 1) * ix->entrySize);
        return found;
    }
    int pos = 2;
    for (;;) {
        // Each expansion needs the key before it in nb->key, so the scan starts at the first entry
        // and cannot halve the range.
        expand_at(ctx, ix, nb, pos);
        int c = is_key_compare(ix, nb->key, key);
        if (greater ? c > 0 : c >= 0) return true;
        if (nb->next >= nb->used) return false;
        pos = nb->next;
    }
}

}  // namespace

// Direction 0 is first, 1 last, 2 next, and other values previous. Without a position, next goes
// to the first entry and previous fails. When it returns false the cursor has not moved.
bool is_node_step(isctx* ctx, isindex* ix, isnodebuf* nb, int direction) {
    if (nb->used <= 2) return false;
    if (!ix->compressed) {
        int target;
        switch (direction) {
        case 0: target = 2; break;
        case 1: target = nb->used - ix->entrySize; break;
        case 2: target = nb->cur ? nb->cur + ix->entrySize : 2; break;
        default:
            if (!nb->cur) return false;
            target = nb->cur - ix->entrySize;
            break;
        }
        if (target < 2 || target + ix->entrySize > nb->used) return false;
        set_plain(ix, nb, target);
        return true;
    }
    switch (direction) {
    case 0:
        if (nb->cur != 2) expand_at(ctx, ix, nb, 2);
        return true;
    case 1:
        if (is_node_is_last(nb)) return true;
        // Carries on from the current entry, whose key is already in nb->key, instead of starting
        // over.
        expand_at(ctx, ix, nb, nb->cur ? nb->next : 2);
        while (nb->next < nb->used) expand_at(ctx, ix, nb, nb->next);
        return true;
    case 2:
        if (is_node_is_last(nb)) return false;
        expand_at(ctx, ix, nb, nb->cur ? nb->next : 2);
        return true;
    default: {
        if (nb->cur <= 2) return false;
        // Saved because expand_at overwrites cur. Compressed entries cannot be read backwards, so
        // the node is replayed from offset 2 until next reaches the old position.
        int end = nb->cur;
        expand_at(ctx, ix, nb, 2);
        while (nb->next < end) expand_at(ctx, ix, nb, nb->next);
        // The replay must land exactly on the old offset; overshooting it means the entries do not
        // line up.
        if (nb->next != end) is_fatal(ctx, "ISCOMP", 59);
        return true;
    }
    }
}

bool is_node_find_ge(isctx* ctx, isindex* ix, isnodebuf* nb, const uint8_t* key) {
    return find(ctx, ix, nb, key, false);
}

bool is_node_find_gt(isctx* ctx, isindex* ix, isnodebuf* nb, const uint8_t* key) {
    return find(ctx, ix, nb, key, true);
}
