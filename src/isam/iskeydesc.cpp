// Key descriptors: validation, matching, the descriptor chain in the index file.
//
// A chain node (S bytes, linked from header offset 15; big-endian):
//   0        2  used length: 6 + the entries' lengths
//   2        4  next chain node, 0 in the last
//   6           entries, one after another
//   S-3      1  FF              S-2  1  FE
// An entry of p parts (part size 5, or 6 with KF_NULLKEY):
//   0        2  entry length: 7 + part size * p
//   2        4  root node of the index (absent when p = 0)
//   6        1  flags >> 1 (absent when p = 0)
//   7 + 5i   2  length of part i; in part 0 the top bit is KF_DUPS
//   9 + 5i   2  start of part i
//   11 + 5i  1  type of part i (2 bytes with KF_NULLKEY)
// Descriptors keep the order they were added in; index numbers follow it.
#include "isam/isops.h"

#include <cstring>
#include <set>

namespace {

// Checks key descriptors, builds the in-memory index for each, and keeps the descriptor chain on
// disk. Loading walks the chain from chainHead and adds an isindex per keyed entry; appending
// writes the entry at the chain's end and adds the index last, so a reload gives the same
// numbering. is_keydesc_remove edits only the chain and is_index_remove only the table in memory,
// so dropping an index takes both. A descriptor without parts stands for physical order: it has a
// chain entry and sets IssPhysical, but gets no isindex.
constexpr uint8_t ChainMark = 0xFE;

// Size of one value of the kind; a part's length must be a multiple of it.
int unit_size(int kind) {
    switch (kind) {
    case KT_INT:
    case KT_MSHORT: return 2;
    case KT_LONG:
    case KT_FLOAT:
    case KT_MLONG: return 4;
    case KT_DOUBLE: return 8;
    default: return 1;
    }
}

// Two parts take 7 + 5 * 2 = 17 bytes, or 19 with KF_NULLKEY. Without parts the entry still takes
// 7.
int entry_length(const iskeyspec& key) {
    if (key.nparts == 0) return 7;
    return 7 + ((key.flags & KF_NULLKEY) ? 6 : 5) * key.nparts;
}

void check_chain_node(isctx* ctx, const uint8_t* node) {
    int used = static_cast<int>(is_get_be16(node));
    // The used length counts the 6-byte head, so 6 means no entries. With 512-byte nodes it may
    // reach 508, just short of the marks at 509 and 510.
    if (node[ctx->nodeSize - 3] != 0xFF || node[ctx->nodeSize - 2] != ChainMark || used < 6 || used > ctx->nodeSize - 4)
        is_fatal(ctx, "ISSYSTEM", 20);
}

}  // namespace

int is_keylen(const iskeyspec& key) {
    int length = 0;
    for (int i = 0; i < key.nparts && i < IsMaxParts; ++i) length += key.parts[i].length;
    return length;
}

// A recordLength of 0 or less skips the test that parts lie inside the record; the other limits
// still hold.
bool is_keydesc_check(const iskeyspec& key, int recordLength) {
    if (key.nparts == 0) return true;
    if (key.nparts < 0 || key.nparts > IsMaxParts || key.flags < 0 || key.flags >= 64) return false;
    int total = 0;
    for (int i = 0; i < key.nparts; ++i) {
        const iskeypart& part = key.parts[i];
        int kind = part.type & 0x3F;
        if (part.start < 0 || part.length <= 0 || kind > KT_STRING) return false;
        if (recordLength > 0 && part.start + part.length > recordLength) return false;
        // A part may hold several values: a KT_LONG part of 8 bytes is two, while 6 bytes is
        // refused because 6 % 4 leaves 2.
        if (part.length % unit_size(kind) != 0) return false;
        total += part.length;
    }
    return total <= IsMaxKey;
}

// Returns an index number, nindex() for the descriptor without parts, or -1. Only the parts and
// KF_NULLKEY have to match, so descriptors that differ just in KF_DUPS or compression count as the
// same. The search runs from the end, so the latest of several matches wins.
int is_keydesc_find(const isctx* ctx, const iskeyspec& key) {
    if (key.nparts == 0) return ctx->nindex();
    for (int i = ctx->nindex() - 1; i >= 0; --i) {
        const iskeyspec& have = ctx->indexes[i]->desc;
        if (have.nparts != key.nparts || ((have.flags ^ key.flags) & KF_NULLKEY)) continue;
        bool same = true;
        for (int p = 0; p < key.nparts && same; ++p) {
            const iskeypart& a = have.parts[p];
            const iskeypart& b = key.parts[p];
            // Without KF_NULLKEY the type's upper byte is neither stored in the chain nor kept by
            // is_index_add, so it must not count here.
            int typeMask = (key.flags & KF_NULLKEY) ? 0xFFFF : 0xFF;
            same = a.start == b.start && a.length == b.length && (a.type & typeMask) == (b.type & typeMask);
        }
        if (same) return i;
    }
    return -1;
}

// Changes memory only; the chain entry is the caller's concern. The context owns the index, and
// the returned pointer stays valid until that index is removed, even as the table grows.
isindex* is_index_add(isctx* ctx, const iskeyspec& key) {
    if (ctx->nindex() >= IsMaxIndexes) is_raise(ctx, ISE_BADKEY);
    auto ix = std::make_unique<isindex>();
    ix->desc = key;
    for (int p = 0; p < key.nparts; ++p)
        if (!(key.flags & KF_NULLKEY)) ix->desc.parts[p].type &= 0xFF;
    ix->flags = key.flags;
    ix->keylen = is_keylen(key);
    ix->desc.keylen = static_cast<int16_t>(ix->keylen);
    ix->compressed = (key.flags & (KF_DUPCOMP | KF_LEADCOMP | KF_TRAILCOMP)) != 0;
    ix->serialWidth = (key.flags & KF_DUPS) ? ctx->serialWidth : 0;
    int counts = ((key.flags & KF_LEADCOMP) ? 1 : 0) + ((key.flags & KF_TRAILCOMP) ? 1 : 0);
    // The closing 4 bytes are the entry's pointer. A 10-byte key with both counts and a 4-byte
    // serial needs 2 + 10 + 4 + 4 = 20; a plain unique one needs 14.
    ix->entrySize = (ix->compressed ? counts : 0) + ix->keylen + ix->serialWidth + 4;
    ix->startLength = ix->compareLength = ix->keylen;
    ctx->indexes.push_back(std::move(ix));
    return ctx->indexes.back().get();
}

void is_keydesc_load(isctx* ctx) {
    std::vector<uint8_t> node(ctx->nodeSize);
    std::set<int32_t> visited;
    int32_t number = ctx->chainHead;
    int seen = 0;
    int32_t lastNode = ctx->freeLists[0].last;
    while (number != 0) {
        // A node number seen twice means the chain loops, which would otherwise never end.
        if (number < 2 || number > lastNode || !visited.insert(number).second) is_fatal(ctx, "ISSYSTEM", 21);
        is_node_get(ctx, node.data(), number);
        check_chain_node(ctx, node.data());
        int used = static_cast<int>(is_get_be16(node.data()));
        int pos = 6;
        while (pos < used) {
            // The smallest entry is 7 bytes, so the length word is read only when that much is
            // left in the used area.
            if (pos + 7 > used) is_fatal(ctx, "ISSYSTEM", 22);
            const uint8_t* entry = node.data() + pos;
            int length = static_cast<int>(is_get_be16(entry));
            // An entry shorter than 7 could stall the walk, and one past the used length would
            // read foreign bytes. More entries than descCount is fatal too.
            if (length < 7 || pos + length > used || ++seen > ctx->descCount) is_fatal(ctx, "ISSYSTEM", 23);
            iskeyspec key{};
            if (length > 7) {
                // The flags byte can yield up to 510; is_keydesc_check below refuses 64 and above.
                key.flags = static_cast<int16_t>(entry[6] * 2);
                int partSize = (key.flags & KF_NULLKEY) ? 6 : 5;
                // The part count comes from the length alone: 22 bytes with 5-byte parts gives (22
                // - 7) / 5 = 3, and a remainder is fatal.
                if ((length - 7) % partSize != 0 || (length - 7) / partSize > IsMaxParts) is_fatal(ctx, "ISSYSTEM", 24);
                key.nparts = static_cast<int16_t>((length - 7) / partSize);
                for (int p = 0; p < key.nparts; ++p) {
                    const uint8_t* part = entry + 7 + partSize * p;
                    uint32_t lengthWord = is_get_be16(part);
                    // A first length word of 0x8004 means a 4-byte part and KF_DUPS.
                    if (p == 0 && (lengthWord & 0x8000)) key.flags |= KF_DUPS;
                    key.parts[p].length = static_cast<int16_t>(lengthWord & 0x7FFF);
                    key.parts[p].start = static_cast<int16_t>(is_get_be16(part + 2));
                    key.parts[p].type = static_cast<int16_t>(partSize == 6 ? is_get_be16(part + 4) : part[4]);
                }
                key.root = static_cast<int32_t>(is_get_be32(entry + 2));
                if (key.root < 2 || key.root > lastNode) is_fatal(ctx, "ISSYSTEM", 25);
            }
            if (!is_keydesc_check(key, ctx->recordLength)) is_raise(ctx, ISE_BADKEY);
            if (key.nparts == 0) {
                ctx->state |= IssPhysical;
            } else {
                isindex* ix = is_index_add(ctx, key);
                is_path_init(ctx, ix, key.root);
            }
            pos += length;
        }
        number = static_cast<int32_t>(is_get_be32(node.data() + 2));
    }
}

// Finds the chain's last node, adds a node if the entry does not fit, and then writes the entry,
// the empty root and the index in memory.
void is_keydesc_append(isctx* ctx, const iskeyspec& key) {
    std::vector<uint8_t> node(ctx->nodeSize);
    int length = entry_length(key);
    int32_t number = ctx->chainHead;
    int32_t steps = 0;
    if (number != 0) {
        for (;;) {
            is_node_get(ctx, node.data(), number);
            check_chain_node(ctx, node.data());
            int32_t next = static_cast<int32_t>(is_get_be32(node.data() + 2));
            if (next == 0) break;
            // More steps than there are nodes can only mean a loop.
            if (++steps > ctx->freeLists[0].last) is_fatal(ctx, "ISSYSTEM", 26);
            number = next;
        }
    }
    // With 512-byte nodes the limit is 508: a node using 500 cannot take a 12-byte entry. Room
    // left in earlier nodes is not used, which keeps entries in the order they were added.
    if (number == 0 || static_cast<int>(is_get_be16(node.data())) + length > ctx->nodeSize - 4) {
        int32_t fresh = is_free_alloc(ctx, 1);
        if (number != 0) {
            // The old last node is written with its new link before the same buffer is cleared for
            // the fresh node.
            is_put_be32(node.data() + 2, static_cast<uint32_t>(fresh));
            is_node_put(ctx, node.data(), number);
        } else {
            ctx->chainHead = fresh;
        }
        number = fresh;
        std::fill(node.begin(), node.end(), 0);
        is_put_be16(node.data(), 6);
        is_node_trailer(ctx, node.data(), 0xFF, ChainMark);
    }
    int used = static_cast<int>(is_get_be16(node.data()));
    uint8_t* entry = node.data() + used;
    std::memset(entry, 0, length);
    is_put_be16(entry, static_cast<uint32_t>(length));
    int32_t root = 0;
    if (key.nparts > 0) {
        // The root is allocated before the entry is written, because the entry has to carry its
        // number.
        root = is_free_alloc(ctx, 1);
        is_put_be32(entry + 2, static_cast<uint32_t>(root));
        // The shift drops the lowest flag bit; KF_DUPS travels in part 0's length word instead.
        entry[6] = static_cast<uint8_t>(key.flags >> 1);
        bool nullKey = key.flags & KF_NULLKEY;
        int partSize = nullKey ? 6 : 5;
        for (int p = 0; p < key.nparts; ++p) {
            uint8_t* part = entry + 7 + partSize * p;
            uint32_t lengthWord = static_cast<uint16_t>(key.parts[p].length);
            if (p == 0 && (key.flags & KF_DUPS)) lengthWord |= 0x8000;
            is_put_be16(part, lengthWord);
            is_put_be16(part + 2, static_cast<uint16_t>(key.parts[p].start));
            if (nullKey)
                is_put_be16(part + 4, static_cast<uint16_t>(key.parts[p].type));
            else
                part[4] = static_cast<uint8_t>(key.parts[p].type);
        }
    }
    is_put_be16(node.data(), static_cast<uint32_t>(used + length));
    is_node_put(ctx, node.data(), number);
    if (key.nparts > 0) {
        std::vector<uint8_t> empty(ctx->nodeSize, 0);
        // A used length of 2 covers just the length word itself, which the searches in isnode.cpp
        // take as an empty node.
        is_put_be16(empty.data(), 2);
        is_node_put(ctx, empty.data(), root);
        iskeyspec stored = key;
        stored.root = root;
        is_index_add(ctx, stored);
    } else {
        ctx->state |= IssPhysical;
    }
    ++ctx->descCount;
}

// Entries are told apart by root node. Physical-order entries have none and are passed over, and a
// root that no entry carries is fatal.
void is_keydesc_remove(isctx* ctx, int32_t root) {
    std::vector<uint8_t> node(ctx->nodeSize);
    int32_t number = ctx->chainHead;
    int32_t steps = 0;
    while (number != 0) {
        if (++steps > ctx->freeLists[0].last) is_fatal(ctx, "ISSYSTEM", 27);
        is_node_get(ctx, node.data(), number);
        check_chain_node(ctx, node.data());
        int used = static_cast<int>(is_get_be16(node.data()));
        for (int pos = 6; pos + 7 <= used;) {
            uint8_t* entry = node.data() + pos;
            int length = static_cast<int>(is_get_be16(entry));
            if (length < 7 || pos + length > used) is_fatal(ctx, "ISSYSTEM", 28);
            if (length > 7 && static_cast<int32_t>(is_get_be32(entry + 2)) == root) {
                // Later entries slide down over the gap and the freed tail is zeroed. Removing the
                // 17 bytes at 6 from a node using 40 moves 17 bytes from 23 to 6 and leaves 23
                // used. A node left without entries stays linked in the chain.
                std::memmove(entry, entry + length, used - pos - length);
                std::memset(node.data() + used - length, 0, length);
                is_put_be16(node.data(), static_cast<uint32_t>(used - length));
                is_node_put(ctx, node.data(), number);
                --ctx->descCount;
                return;
            }
            pos += length;
        }
        number = static_cast<int32_t>(is_get_be32(node.data() + 2));
    }
    is_fatal(ctx, "ISSYSTEM", 29);
}

void is_index_remove(isctx* ctx, int i) {
    int before = ctx->nindex();
    // Taken before the erase, which changes nindex().
    bool physical = ctx->physicalOrder();
    // The path is released while the index still exists; the erase destroys it.
    is_path_release(ctx, ctx->indexes[i].get());
    ctx->indexes.erase(ctx->indexes.begin() + i);
    if (physical || ctx->curIndex >= ctx->nindex())
        ctx->curIndex = physical || before == 1 ? ctx->nindex() : ctx->nindex() - 1;
}
