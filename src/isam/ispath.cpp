// Per-index path from the root to the current node, and the cache of recently used nodes.
#include "isam/isops.h"

#include <algorithm>

namespace {

// Nodes one handle keeps across calls, shared out among its indexes: 2 MiB of node bytes,
// as much as SQLite keeps pages by default. While the update counter stands, a call finds
// its nodes here instead of reading them again.
constexpr int CachedNodesPerHandle = 2048;
// No index keeps fewer than one insert or delete can change.
constexpr int MinCachedNodes = 20;

int slotsOverride = 0;

int cache_bound(const isctx* ctx) {
    if (slotsOverride > 0) return slotsOverride;
    return std::max(MinCachedNodes, CachedNodesPerHandle / std::max(1, ctx->nindex()));
}

void forget_dirty(isindex* ix, const isnodebuf* nb) {
    auto it = std::find(ix->dirtyCached.begin(), ix->dirtyCached.end(), nb);
    if (it != ix->dirtyCached.end()) ix->dirtyCached.erase(it);
}

// Moves a buffer's link out of the cache, keeping it for the next store: taking and storing
// allocate nothing.
void unlink(isindex* ix, std::list<isnodebuf*>::iterator it) {
    if (!ix->dirtyCached.empty()) forget_dirty(ix, *it);
    ix->spareLinks.splice(ix->spareLinks.begin(), ix->cache, it);
}

void retire(isindex* ix, isnodebuf* nb) {
    if (ix->recycled)
        is_node_free(nb);
    else
        ix->recycled = nb;
}

}  // namespace

void is_set_cache_slots(int slots) { slotsOverride = slots < 0 ? 0 : slots; }

// A node's entry in the map outlives its stay in the cache (the path holds it meanwhile):
// an entry at the list's end means "not cached".
isnodebuf* is_cache_take(isindex* ix, int32_t number) {
    auto found = ix->cached.find(number);
    if (found == ix->cached.end() || found->second == ix->cache.end()) return nullptr;
    isnodebuf* nb = *found->second;
    unlink(ix, found->second);
    found->second = ix->cache.end();
    return nb;
}

void is_cache_put(isctx* ctx, isindex* ix, isnodebuf* nb) {
    auto [entry, fresh] = ix->cached.try_emplace(nb->number, ix->cache.end());
    if (!fresh && entry->second != ix->cache.end()) {
        // Two buffers of one node: the one stored now is the newer.
        isnodebuf* older = *entry->second;
        if (older->state == 2) is_fatal(ctx, "ISPATH", 54);
        unlink(ix, entry->second);
        retire(ix, older);
    }
    if (ix->spareLinks.empty()) {
        ix->cache.push_back(nb);
    } else {
        ix->spareLinks.front() = nb;
        ix->cache.splice(ix->cache.end(), ix->spareLinks, ix->spareLinks.begin());
    }
    entry->second = std::prev(ix->cache.end());
    if (nb->state == 2) ix->dirtyCached.push_back(nb);
    // The least recently stored clean buffers go; a changed one stays until the flush.
    const size_t bound = static_cast<size_t>(cache_bound(ctx));
    for (auto it = ix->cache.begin(); ix->cache.size() > bound && it != ix->cache.end();) {
        isnodebuf* evicted = *it;
        if (evicted->state == 2) {
            ++it;
            continue;
        }
        it = std::next(it);
        ix->cached.erase(evicted->number);
        unlink(ix, std::prev(it));
        retire(ix, evicted);
    }
}

void is_path_init(isctx* ctx, isindex* ix, int32_t root) {
    isnodebuf* nb = is_node_new(ctx, root);
    if (!ix->path.empty()) {
        is_path_to_root(ctx, ix);
        is_cache_put(ctx, ix, ix->path.back());
    }
    ix->path.assign(1, nb);
    if (root == 0) {
        nb->used = 2;
        nb->state = 2;
        return;
    }
    is_node_read(ctx, ix, nb);
}

void is_path_down(isctx* ctx, isindex* ix, int32_t child) {
    if (child == 0) is_fatal(ctx, "ISPATH", 79);
    isnodebuf* parent = ix->head();
    if (child < 2 || child > ctx->freeLists[0].last || child == parent->number) is_fatal(ctx, "ISPATH", 80);
    for (const isnodebuf* onPath : ix->path)
        if (onPath->number == child) is_fatal(ctx, "ISPATH", 81);
    isnodebuf* nb = is_cache_take(ix, child);
    if (!nb && ix->recycled) {
        nb = ix->recycled;
        ix->recycled = nullptr;
        nb->number = child;
        nb->state = 0;
        nb->cur = 0;
    }
    if (!nb) nb = is_node_new(ctx, child);
    try {
        is_node_read(ctx, ix, nb);
    } catch (const IsRaised&) {
        is_node_free(nb);
        throw;
    }
    // Levels fall by one on the way down, and only the root may be empty.
    if (nb->level != parent->level - 1 || nb->used <= 2) {
        nb->state = nb->state == 2 ? 2 : 0;
        is_cache_put(ctx, ix, nb);
        is_fatal(ctx, "ISPATH", 82);
    }
    nb->cur = 0;
    ix->path.push_back(nb);
}

bool is_path_up(isctx* ctx, isindex* ix) {
    if (ix->path.size() <= 1) return false;
    isnodebuf* nb = ix->path.back();
    ix->path.pop_back();
    is_cache_put(ctx, ix, nb);
    return true;
}

void is_path_to_root(isctx* ctx, isindex* ix) {
    while (is_path_up(ctx, ix)) {}
    // A root that could not be read again after a drop is read now.
    if (ix->root()->state == 0) is_node_read(ctx, ix, ix->root());
}

namespace {

void flush_index(isctx* ctx, isindex* ix) {
    for (isnodebuf* nb : ix->path) is_node_write(ctx, nb);
    for (auto it = ix->dirtyCached.rbegin(); it != ix->dirtyCached.rend(); ++it) is_node_write(ctx, *it);
    ix->dirtyCached.clear();
}

void drop_index(isctx* ctx, isindex* ix, int reason) {
    is_path_to_root(ctx, ix);
    // Dropped buffers stay cached as invalid: the next descent reads them again.
    for (isnodebuf* nb : ix->cache) {
        if (reason == ISOP_READ || nb->state == 2) nb->state = 0;
    }
    ix->dirtyCached.clear();
    isnodebuf* root = ix->root();
    if (reason == ISOP_READ || root->state == 2) {
        root->state = 0;
        is_node_read(ctx, ix, root);
    }
}

}  // namespace

void is_path_flush(isctx* ctx, int index) {
    if (index >= ctx->nindex()) {
        for (int i = ctx->nindex() - 1; i >= 0; --i) flush_index(ctx, ctx->indexes[i].get());
        return;
    }
    flush_index(ctx, ctx->indexes[index].get());
}

void is_path_drop(isctx* ctx, int reason) {
    // Every index lets go of its buffers, also when one root cannot be read again.
    bool failed = false;
    IsRaised first{0};
    for (int i = ctx->nindex() - 1; i >= 0; --i) {
        try {
            drop_index(ctx, ctx->indexes[i].get(), reason);
        } catch (const IsRaised& raised) {
            if (!failed) first = raised;
            failed = true;
        }
    }
    if (failed) throw first;
}

void is_path_release(isctx*, isindex* ix) {
    is_node_free(ix->recycled);
    ix->recycled = nullptr;
    for (isnodebuf* nb : ix->cache) is_node_free(nb);
    ix->cache.clear();
    ix->cached.clear();
    ix->spareLinks.clear();
    ix->dirtyCached.clear();
    for (isnodebuf* nb : ix->path) is_node_free(nb);
    ix->path.clear();
}
