// Zero-filled blocks for node buffers and lock tables.
#include "isam/isops.h"

#include <cstdlib>
#include <cstring>

// Hands out zero-filled heap blocks and grows them with zeroed tails; a failed allocation is
// reported and raised as ISE_NOMEMORY.
void* is_alloc(isctx* ctx, size_t size) {
    void* block = std::calloc(1, size ? size : 1);
    if (!block) {
        is_report("fatal isam error %s(%d)", "ISMEMORY", 1);
        is_raise(ctx, ISE_NOMEMORY);
    }
    return block;
}

// oldSize must be the block's real size, since zeroing starts there: growing 40 bytes to 80 clears
// 40 to 79.
void* is_realloc(isctx* ctx, void* block, size_t oldSize, size_t newSize) {
    if (!block || oldSize == 0) {
        is_mem_free(block);
        return is_alloc(ctx, newSize);
    }
    void* grown = std::realloc(block, newSize);
    if (!grown) {
        is_report("fatal isam error %s(%d)", "ISMEMORY", 2);
        // A failed realloc leaves the old block allocated, and it still belongs to the caller.
        is_raise(ctx, ISE_NOMEMORY);
    }
    if (newSize > oldSize) std::memset(static_cast<char*>(grown) + oldSize, 0, newSize - oldSize);
    return grown;
}

void is_mem_free(void* block) { std::free(block); }
