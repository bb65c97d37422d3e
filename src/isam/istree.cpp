// Moving through one index as a whole: ends, neighbours, key searches, re-finding.
#include "isam/isops.h"

#include <cstring>

namespace {

// Moves an index's path, a chain of nodes from root to leaf whose head is the current one.
// Searches start at the root and go down by the entry found in each node; steps to a neighbour
// climb only as far as needed and come down again. The directions given to is_node_step are 0 for
// the first entry, 1 for the last, 2 for the next and 3 for the previous. Re-finding uses the key,
// serial and record number saved in the index.
void down_along(isctx* ctx, isindex* ix, int direction) {
    while (ix->head()->level > 0) {
        is_path_down(ctx, ix, static_cast<int32_t>(ix->head()->ptr));
        is_node_step(ctx, ix, ix->head(), direction);
    }
}

// Climbs until some node can take the step, then goes down along the near edge: the first entries
// when moving forward, the last when moving back.
bool neighbour(isctx* ctx, isindex* ix, int step, int along, int back) {
    if (is_node_step(ctx, ix, ix->head(), step)) return true;
    while (is_path_up(ctx, ix)) {
        if (is_node_step(ctx, ix, ix->head(), step)) {
            down_along(ctx, ix, along);
            return true;
        }
    }
    // Nothing beyond: the path ends on the extreme entry again.
    down_along(ctx, ix, back);
    return false;
}

bool search(isctx* ctx, isindex* ix, const uint8_t* key, bool greater) {
    is_path_to_root(ctx, ix);
    for (;;) {
        isnodebuf* nb = ix->head();
        bool found = greater ? is_node_find_gt(ctx, ix, nb, key) : is_node_find_ge(ctx, ix, nb, key);
        // When the key lies beyond all entries of this leaf, the match is the first entry of the
        // next one.
        if (nb->level == 0) return found || is_tree_next(ctx, ix);
        is_path_down(ctx, ix, static_cast<int32_t>(nb->ptr));
    }
}

// The saved entry: its record number alone does not tell it, as a deleted record's number
// goes to the next record written, whose entry may be the one after it.
bool on_saved(const isctx* ctx, const isindex* ix, const isnodebuf* nb) {
    if (nb->serial != ix->curSerial) return false;
    // In a keys-only file the pointer is not compared; key and serial decide.
    if (ctx->recordLength > 0 && nb->ptr != static_cast<uint32_t>(ix->curRecord)) return false;
    return std::memcmp(nb->key, ix->curKey, ix->keylen) == 0;
}

}  // namespace

bool is_tree_empty(const isindex* ix) { return ix->root()->used <= 2; }

bool is_tree_first(isctx* ctx, isindex* ix) {
    is_path_to_root(ctx, ix);
    is_node_step(ctx, ix, ix->head(), 0);
    down_along(ctx, ix, 0);
    return true;
}

bool is_tree_last(isctx* ctx, isindex* ix) {
    is_path_to_root(ctx, ix);
    is_node_step(ctx, ix, ix->head(), 1);
    down_along(ctx, ix, 1);
    return true;
}

bool is_tree_next(isctx* ctx, isindex* ix) { return neighbour(ctx, ix, 2, 0, 1); }
bool is_tree_prev(isctx* ctx, isindex* ix) { return neighbour(ctx, ix, 3, 1, 0); }

bool is_tree_find_ge(isctx* ctx, isindex* ix, const uint8_t* key) { return search(ctx, ix, key, false); }
bool is_tree_find_gt(isctx* ctx, isindex* ix, const uint8_t* key) { return search(ctx, ix, key, true); }

// Gives 1 on the saved entry, 2 on another entry that stands at its place, 0 when there is none.
// Comparison runs over the whole key meanwhile, and each return after that change puts the
// caller's length back.
int is_tree_refind(isctx* ctx, isindex* ix) {
    if (is_tree_empty(ix)) return 0;
    isnodebuf* head = ix->head();
    if (head->level == 0 && head->cur != 0 && on_saved(ctx, ix, head)) return 1;
    int saveLength = ix->compareLength;
    ix->compareLength = ix->keylen;
    bool dups = ix->serialWidth > 0;
    is_path_to_root(ctx, ix);
    for (;;) {
        isnodebuf* nb = ix->head();
        bool found = is_node_find_ge(ctx, ix, nb, ix->curKey);
        if (dups) {
            // Equal keys are ordered by serial, so entries with a lower serial are passed over
            // before going down; the last entry of a node is taken in any case.
            while (found && nb->level > 0 && is_key_equal(ix, nb->key, ix->curKey) && nb->serial < ix->curSerial &&
                   !is_node_is_last(nb))
                is_node_step(ctx, ix, nb, 2);
        }
        if (nb->level == 0) {
            if (!found && !is_tree_next(ctx, ix)) {
                ix->compareLength = saveLength;
                return 0;
            }
            break;
        }
        is_path_down(ctx, ix, static_cast<int32_t>(nb->ptr));
    }
    if (dups) {
        // With serials 3 and 5 left of one key and 4 saved, this passes 3 and stops at 5, and the
        // result is 2.
        while (!on_saved(ctx, ix, ix->head()) && is_key_equal(ix, ix->head()->key, ix->curKey) &&
               ix->head()->serial < ix->curSerial) {
            if (!is_tree_next(ctx, ix)) {
                ix->compareLength = saveLength;
                return 0;
            }
        }
    }
    ix->compareLength = saveLength;
    return on_saved(ctx, ix, ix->head()) ? 1 : 2;
}
