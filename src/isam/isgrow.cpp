// Inserting keys: the duplicate check, serials, node splits and root splits.
#include "isam/isentries.h"
#include "isam/isops.h"

#include <cstring>

namespace {

struct isentry {
    uint8_t key[IsMaxKey];
    uint32_t serial;
    uint32_t ptr;
};

// Drops every buffer below the root into the cache; changed nodes have no position.
void reset_path(isctx* ctx, isindex* ix) { is_path_to_root(ctx, ix); }

isnodebuf* new_node(isctx* ctx, isindex* ix, int level) {
    int32_t number = is_free_alloc(ctx, 1);
    if (isnodebuf* stale = is_cache_take(ix, number)) is_node_free(stale);
    isnodebuf* nb = is_node_new(ctx, number);
    nb->level = level;
    nb->used = 2;
    nb->state = 2;
    return nb;
}

bool fits(const isctx* ctx, int used) { return used < ctx->nodeSize - 4; }

// Where the new entry's list is cut: the first entries go to the new left sibling.
size_t split_point(isctx* ctx, const isindex* ix, const isentrylist& list, size_t j, int oldUsed,
                   const std::vector<int>& oldOffsets) {
    size_t n = list.size() - 1;  // entries before the insert
    size_t cut;
    if (j == n) {
        cut = n;  // an entry added at the end leaves the whole node to the sibling
    } else {
        size_t k;
        if (!ix->compressed) {
            k = n / 2;
        } else {
            k = 0;
            while (k < n && oldOffsets[k] < oldUsed / 2) ++k;
            if (k == 0) k = 1;
        }
        cut = j <= k ? k + 1 : k;
    }
    auto both_fit = [&](size_t m) {
        return m >= 1 && m <= n && fits(ctx, is_entries_size(ix, list, 0, m)) &&
               fits(ctx, is_entries_size(ix, list, m, list.size()));
    };
    if (both_fit(cut)) return cut;
    // A compressed first entry can grow when stored in full; look for the nearest cut
    // that leaves room on both sides.
    for (size_t d = 1; d <= n; ++d) {
        if (cut >= d && both_fit(cut - d)) return cut - d;
        if (both_fit(cut + d)) return cut + d;
    }
    is_fatal(ctx, "ISGROW", 219);
}

void insert_at(isctx* ctx, isindex* ix, size_t level, const isentry& entry, int offset);

// Order of internal entries: by key, and among equal keys by serial, so that a search for
// a saved position can skip separators of lower serials.
bool entry_before(const isindex* ix, const uint8_t* key, uint32_t serial, const isentry& entry) {
    int c = is_key_compare_len(ix, key, entry.key, ix->keylen);
    return c < 0 || (c == 0 && ix->serialWidth && serial < entry.serial);
}

void plain_insert(isindex* ix, isnodebuf* nb, const isentry& entry, int offset) {
    int e = ix->entrySize;
    uint8_t* at = nb->bytes + offset;
    std::memmove(at + e, at, nb->used - offset);
    std::memcpy(at, entry.key, ix->keylen);
    if (ix->serialWidth) is_put_be(at + ix->keylen, ix->serialWidth, entry.serial);
    is_put_be32(at + e - 4, entry.ptr);
    nb->used += e;
    if (nb->level > 0 && offset == nb->used - 2 * e &&
        entry_before(ix, at + e, ix->serialWidth ? is_get_be(at + e + ix->keylen, ix->serialWidth) : 0, entry)) {
        std::memcpy(at + e, entry.key, ix->keylen);
        if (ix->serialWidth) is_put_be(at + e + ix->keylen, ix->serialWidth, entry.serial);
    }
    is_put_be16(nb->bytes, static_cast<uint32_t>(nb->used));
    is_node_dirty(nb);
}

// Entries of a plain node have one size: the current one is cut out in place.
void plain_erase(isctx* ctx, const isindex* ix, isnodebuf* nb) {
    int e = ix->entrySize;
    int at = nb->cur;
    if (at < 2 || at + e > nb->used || (at - 2) % e != 0) is_fatal(ctx, "ISGROW", 221);
    std::memmove(nb->bytes + at, nb->bytes + at + e, nb->used - at - e);
    nb->used -= e;
    std::memset(nb->bytes + nb->used, 0, e);
    is_put_be16(nb->bytes, static_cast<uint32_t>(nb->used));
    is_node_dirty(nb);
}

void split(isctx* ctx, isindex* ix, size_t level, isentrylist& list, size_t j, int oldUsed,
           const std::vector<int>& oldOffsets) {
    isnodebuf* nb = ix->path[level];
    size_t cut = split_point(ctx, ix, list, j, oldUsed, oldOffsets);
    isnodebuf* left = new_node(ctx, ix, nb->level);
    is_entries_encode(ctx, ix, list, 0, cut, left);
    isentry separator;
    std::memcpy(separator.key, list.key(cut - 1), ix->keylen);
    separator.serial = list.serials[cut - 1];
    separator.ptr = static_cast<uint32_t>(left->number);
    if (level > 0) {
        is_entries_encode(ctx, ix, list, cut, list.size(), nb);
        is_cache_put(ctx, ix, left);
        isnodebuf* parent = ix->path[level - 1];
        insert_at(ctx, ix, level - 1, separator, parent->cur);
        return;
    }
    // The root keeps its number: its entries move to two new nodes below it.
    isnodebuf* right = new_node(ctx, ix, nb->level);
    is_entries_encode(ctx, ix, list, cut, list.size(), right);
    is_cache_put(ctx, ix, left);
    is_cache_put(ctx, ix, right);
    isentrylist top;
    top.keylen = ix->keylen;
    top.insert(0, separator.key, separator.serial, separator.ptr);
    top.insert(1, separator.key, separator.serial, static_cast<uint32_t>(right->number));
    nb->level += 1;
    is_entries_encode(ctx, ix, top, 0, 2, nb);
}

void insert_at(isctx* ctx, isindex* ix, size_t level, const isentry& entry, int offset) {
    isnodebuf* nb = ix->path[level];
    if (offset < 2 || offset > nb->used) is_fatal(ctx, "ISGROW", 218);
    if (!ix->compressed && fits(ctx, nb->used + ix->entrySize)) {
        plain_insert(ix, nb, entry, offset);
        return;
    }
    isentrylist list;
    is_entries_decode(ctx, ix, nb, list);
    size_t j = 0;
    while (j < list.size() && list.offsets[j] < offset) ++j;
    std::vector<int> oldOffsets = list.offsets;
    int oldUsed = nb->used;
    list.insert(j, entry.key, entry.serial, entry.ptr);
    // In an internal node the entry after the new one must still cover it.
    if (nb->level > 0 && j + 1 < list.size() && entry_before(ix, list.key(j + 1), list.serials[j + 1], entry)) {
        std::memcpy(list.key(j + 1), entry.key, ix->keylen);
        list.serials[j + 1] = entry.serial;
    }
    if (fits(ctx, is_entries_size(ix, list, 0, list.size()))) {
        is_entries_encode(ctx, ix, list, 0, list.size(), nb);
        return;
    }
    split(ctx, ix, level, list, j, oldUsed, oldOffsets);
}

// Serial of a new key: one past the last equal key anywhere in the tree.
uint32_t next_serial(isctx* ctx, isindex* ix, const uint8_t* key) {
    bool greater = is_tree_find_gt(ctx, ix, key);
    if (greater && !is_tree_prev(ctx, ix)) return 0;
    isnodebuf* head = ix->head();
    if (head->cur == 0 || !is_key_equal(ix, head->key, key)) return 0;
    return head->serial + 1;
}

}  // namespace

bool is_key_present(isctx* ctx, isindex* ix, const uint8_t* key) {
    if (is_tree_empty(ix)) return false;
    ix->compareLength = ix->keylen;
    return is_tree_find_ge(ctx, ix, key) && is_key_equal(ix, ix->head()->key, key);
}

void is_key_insert(isctx* ctx, isindex* ix, const uint8_t* key, int32_t recordNumber) {
    ix->compareLength = ix->keylen;
    isentry entry;
    std::memcpy(entry.key, key, ix->keylen);
    entry.serial = 0;
    entry.ptr = static_cast<uint32_t>(recordNumber);
    is_path_to_root(ctx, ix);
    if (is_tree_empty(ix)) {
        insert_at(ctx, ix, 0, entry, 2);
        return;
    }
    if (ix->serialWidth == 0) {
        if (is_key_present(ctx, ix, key)) is_raise(ctx, ISE_DUPLICATE);
    } else {
        entry.serial = next_serial(ctx, ix, key);
    }
    is_path_to_root(ctx, ix);
    for (;;) {
        isnodebuf* nb = ix->head();
        bool found = is_node_find_gt(ctx, ix, nb, key);
        if (nb->level == 0) {
            int offset = found ? nb->cur : nb->used;
            insert_at(ctx, ix, ix->path.size() - 1, entry, offset);
            break;
        }
        is_path_down(ctx, ix, static_cast<int32_t>(nb->ptr));
    }
    reset_path(ctx, ix);
}

bool is_key_delete(isctx* ctx, isindex* ix, const uint8_t* key, int32_t recordNumber) {
    if (is_tree_empty(ix)) return false;
    ix->compareLength = ix->keylen;
    if (key) {
        isnodebuf* head = ix->head();
        bool there = head->level == 0 && head->cur != 0 && head->ptr == static_cast<uint32_t>(recordNumber) &&
                     is_key_equal(ix, head->key, key);
        if (!there) {
            if (!is_tree_find_ge(ctx, ix, key) || !is_key_equal(ix, ix->head()->key, key)) is_raise(ctx, ISE_NOTFOUND);
            while (ix->head()->ptr != static_cast<uint32_t>(recordNumber)) {
                if (ix->serialWidth == 0 || !is_tree_next(ctx, ix) || !is_key_equal(ix, ix->head()->key, key))
                    is_raise(ctx, ISE_NOTFOUND);
            }
        }
    }
    if (ix->head()->cur == 0) is_raise(ctx, ISE_NOCURRENT);
    for (;;) {
        isnodebuf* nb = ix->head();
        if (ix->compressed) {
            isentrylist list;
            is_entries_decode(ctx, ix, nb, list);
            size_t c = 0;
            while (c < list.size() && list.offsets[c] != nb->cur) ++c;
            if (c == list.size()) is_fatal(ctx, "ISGROW", 220);
            list.erase(c);
            is_entries_encode(ctx, ix, list, 0, list.size(), nb);
        } else {
            plain_erase(ctx, ix, nb);
        }
        if (nb->used > 2 || ix->path.size() == 1) break;
        // The node this write emptied goes back to the free list.
        ix->path.pop_back();
        int32_t number = nb->number;
        is_node_free(nb);
        is_free_release(ctx, 1, number);
    }
    isnodebuf* root = ix->root();
    if (ix->path.size() == 1 && root->used <= 2 && root->level != 0) {
        root->level = 0;
        root->bytes[ctx->nodeSize - 2] = 0;
        is_node_dirty(root);
    }
    reset_path(ctx, ix);
    return true;
}
