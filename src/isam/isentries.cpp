// Taking a node's entries apart and laying them out again, compressed or plain.
#include "isam/isentries.h"

#include "isam/isops.h"

void is_entries_decode(isctx* ctx, const isindex* ix, const isnodebuf* nb, isentrylist& list) {
    list = isentrylist{};
    list.keylen = ix->keylen;
    uint8_t key[IsMaxKey] = {};
    // Carried from entry to entry: a compressed entry is expanded on top of the key before it, so
    // decoding has to start at the node's first entry.
    int pos = 2;
    while (pos < nb->used) {
        int next;
        if (ix->compressed) {
            next = is_entry_expand(nb->bytes, nb->used, key, ix->flags, ix->keylen, ix->serialWidth, pos);
            if (next < 0) is_fatal(ctx, "ISCOMP", 110);
        } else {
            next = pos + ix->entrySize;
            if (next > nb->used) is_fatal(ctx, "ISCOMP", 110);
            std::memcpy(key, nb->bytes + pos, ix->keylen);
        }
        // The repeat bit describes the entry's neighbour, not its target; it is stripped here and
        // worked out afresh when the entries are laid out.
        uint32_t ptr = is_get_be32(nb->bytes + next - 4) & ~IsRepeatBit;
        uint32_t serial = ix->serialWidth ? is_get_be32(nb->bytes + next - 4 - ix->serialWidth) : 0;
        list.insert(list.size(), key, serial, ptr);
        list.offsets.back() = pos;
        pos = next;
    }
}

namespace {

// The bound is the end of the range, not of the list: a node's last entry never carries the bit,
// even when its key goes on in the next node.
bool repeats_next(const isindex* ix, const isentrylist& list, size_t i, size_t to) {
    return (ix->flags & KF_DUPCOMP) && i + 1 < to && std::memcmp(list.key(i), list.key(i + 1), ix->keylen) == 0;
}

}  // namespace

// The first entry is measured without a predecessor, as encoding lays it out, so the sizes of two
// halves need not add up to that of the whole. Plain, three entries with 8-byte keys and 4-byte
// serials take 2 + 3 * 16 = 50.
int is_entries_size(const isindex* ix, const isentrylist& list, size_t from, size_t to) {
    int used = 2;
    uint8_t scratch[IsMaxKey + 2];
    for (size_t i = from; i < to; ++i) {
        if (ix->compressed)
            used += is_key_compress(scratch, i > from ? list.key(i - 1) : nullptr, list.key(i), ix->flags, ix->keylen);
        else
            used += ix->keylen;
        used += ix->serialWidth + 4;
    }
    return used;
}

void is_entries_encode(isctx* ctx, const isindex* ix, const isentrylist& list, size_t from, size_t to, isnodebuf* nb) {
    int size = ctx->nodeSize;
    int pos = 2;
    for (size_t i = from; i < to; ++i) {
        if (ix->compressed) {
            pos += is_key_compress(nb->bytes + pos, i > from ? list.key(i - 1) : nullptr, list.key(i), ix->flags,
                                   ix->keylen);
        } else {
            std::memcpy(nb->bytes + pos, list.key(i), ix->keylen);
            pos += ix->keylen;
        }
        if (ix->serialWidth) {
            is_put_be(nb->bytes + pos, ix->serialWidth, list.serials[i]);
            pos += ix->serialWidth;
        }
        uint32_t ptr = list.ptrs[i];
        if (repeats_next(ix, list, i, to)) ptr |= IsRepeatBit;
        is_put_be32(nb->bytes + pos, ptr);
        pos += 4;
        // In a node of 1024 bytes a used length of 1019 passes and 1020 raises.
        if (pos > size - 5) is_fatal(ctx, "ISGROW", 218);
    }
    // Clears what longer contents left behind, but stops short of the last four bytes, where the
    // level is kept.
    std::memset(nb->bytes + pos, 0, size - 4 - pos);
    is_put_be16(nb->bytes, static_cast<uint32_t>(pos));
    nb->used = pos;
    nb->bytes[size - 2] = static_cast<uint8_t>(nb->level);
    nb->state = 2;
    // Entries may have moved, so an offset from the old layout would point into the wrong place.
    nb->cur = 0;
}
