// Per-index path from the root to the current node, and the cache of recently used nodes.
#include "isam/isops.h"

#include <algorithm>

namespace {
int cacheSlots = 20;
}

void is_set_cache_slots(int slots) { cacheSlots = slots < 1 ? 1 : slots; }

isnodebuf* is_cache_take(isindex* ix, int32_t number) {
    for (auto it = ix->cache.rbegin(); it != ix->cache.rend(); ++it) {
        if ((*it)->number != number) continue;
        isnodebuf* nb = *it;
        ix->cache.erase(std::next(it).base());
        return nb;
    }
    return nullptr;
}

void is_cache_put(isctx*, isindex* ix, isnodebuf* nb) {
    ix->cache.push_back(nb);
    if (static_cast<int>(ix->cache.size()) <= cacheSlots) return;
    // The least recently stored clean buffer goes; a changed one stays until the flush.
    for (auto it = ix->cache.begin(); it != ix->cache.end(); ++it) {
        if ((*it)->state == 2) continue;
        isnodebuf* evicted = *it;
        ix->cache.erase(it);
        if (ix->recycled)
            is_node_free(evicted);
        else
            ix->recycled = evicted;
        return;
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
    if (child < 2 || child > ctx->freeLists[0].last || child == parent->number)
        is_fatal(ctx, "ISPATH", 80);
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
    while (is_path_up(ctx, ix)) {
    }
    // A root that could not be read again after a drop is read now.
    if (ix->root()->state == 0) is_node_read(ctx, ix, ix->root());
}

namespace {

void flush_index(isctx* ctx, isindex* ix) {
    for (isnodebuf* nb : ix->path) is_node_write(ctx, nb);
    for (auto it = ix->cache.rbegin(); it != ix->cache.rend(); ++it) is_node_write(ctx, *it);
}

void drop_index(isctx* ctx, isindex* ix, int reason) {
    is_path_to_root(ctx, ix);
    std::vector<isnodebuf*> kept;
    for (isnodebuf* nb : ix->cache) {
        if (reason == ISOP_READ || nb->state == 2)
            is_node_free(nb);
        else
            kept.push_back(nb);
    }
    ix->cache.swap(kept);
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
    for (isnodebuf* nb : ix->path) is_node_free(nb);
    ix->path.clear();
}
