// Reading and writing index nodes by number, and checking what was read.
//
// A tree node (S bytes at (n - 1) * S; big-endian):
//   0      2  used length: 2 + the entries' bytes (2 = empty), at most S - 5
//   2         entries in key order
//   S-2    1  level: 0 for a leaf, one above its children otherwise
// An entry: the key (whole, or its compressed part in a compressed index), the serial
// (serial width bytes, only with KF_DUPS), then a 4-byte pointer: the record number in a
// leaf, the child node otherwise. The pointer's top bit marks "the next entry repeats
// this key" in compressed indexes; its value is the low 31 bits.
#include "isam/isops.h"

#include <cstring>

namespace {
int64_t node_offset(const isctx* ctx, int32_t number) { return static_cast<int64_t>(number - 1) * ctx->nodeSize; }
}  // namespace

void is_node_get(isctx* ctx, uint8_t* bytes, int32_t number) {
    is_file_read(ctx, IskIndex, bytes, ctx->nodeSize, node_offset(ctx, number));
}

void is_node_put(isctx* ctx, const uint8_t* bytes, int32_t number) {
    is_file_write(ctx, IskIndex, bytes, ctx->nodeSize, node_offset(ctx, number));
}

void is_node_trailer(isctx* ctx, uint8_t* bytes, uint8_t a, uint8_t b) {
    bytes[ctx->nodeSize - 3] = a;
    bytes[ctx->nodeSize - 2] = b;
}

void is_node_validate(isctx* ctx, const isindex* ix, isnodebuf* nb) {
    int size = ctx->nodeSize;
    int used = static_cast<int>(is_get_be16(nb->bytes));
    int level = static_cast<int8_t>(nb->bytes[size - 2]);
    if (used < 2 || used > size - 5 || level < 0) is_fatal(ctx, "ISIDXIO", 41);
    int32_t lastNode = ctx->freeLists[0].last;
    int pos = 2;
    uint8_t key[IsMaxKey];
    while (pos < used) {
        int next = ix->compressed ? is_entry_expand(nb->bytes, used, key, ix->flags, ix->keylen, ix->serialWidth, pos)
                                  : pos + ix->entrySize;
        if (next < 0 || next > used) is_fatal(ctx, "ISIDXIO", 42);
        if (level > 0) {
            int32_t child = static_cast<int32_t>(is_get_be32(nb->bytes + next - 4) & ~IsRepeatBit);
            if (child < 2 || child > lastNode || child == nb->number) is_fatal(ctx, "ISIDXIO", 43);
        }
        pos = next;
    }
    nb->used = used;
    nb->level = level;
}

bool is_node_read(isctx* ctx, isindex* ix, isnodebuf* nb) {
    if (nb->state != 0) return false;
    is_node_get(ctx, nb->bytes, nb->number);
    nb->state = 1;
    nb->cur = 0;
    try {
        is_node_validate(ctx, ix, nb);
    } catch (const IsRaised&) {
        nb->state = 0;
        throw;
    }
    return true;
}

void is_node_write(isctx* ctx, isnodebuf* nb) {
    if (nb->state != 2) return;
    is_node_put(ctx, nb->bytes, nb->number);
    nb->state = 1;
}
