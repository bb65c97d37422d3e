// A node's entries taken apart, for changes that re-lay a node (compressed nodes, splits).
#pragma once

#include "isam/isctx.h"

#include <cstring>
#include <vector>

struct isentrylist {
    int keylen = 0;
    std::vector<uint8_t> keys;
    std::vector<uint32_t> serials;
    std::vector<uint32_t> ptrs;
    std::vector<int> offsets;  // where each entry began in the node it was read from

    size_t size() const { return ptrs.size(); }
    uint8_t* key(size_t i) { return keys.data() + i * keylen; }
    const uint8_t* key(size_t i) const { return keys.data() + i * keylen; }
    void insert(size_t i, const uint8_t* key, uint32_t serial, uint32_t ptr) {
        keys.insert(keys.begin() + static_cast<long>(i * keylen), key, key + keylen);
        serials.insert(serials.begin() + static_cast<long>(i), serial);
        ptrs.insert(ptrs.begin() + static_cast<long>(i), ptr);
        offsets.insert(offsets.begin() + static_cast<long>(i), 0);
    }
    void erase(size_t i) {
        keys.erase(keys.begin() + static_cast<long>(i * keylen), keys.begin() + static_cast<long>((i + 1) * keylen));
        serials.erase(serials.begin() + static_cast<long>(i));
        ptrs.erase(ptrs.begin() + static_cast<long>(i));
        offsets.erase(offsets.begin() + static_cast<long>(i));
    }
};

// Reads every entry of the node; a malformed node raises ISE_CORRUPT.
void is_entries_decode(isctx* ctx, const isindex* ix, const isnodebuf* nb, isentrylist& list);
// Used length of entries [from, to) laid out as one node.
int is_entries_size(const isindex* ix, const isentrylist& list, size_t from, size_t to);
// Lays entries [from, to) out in the node; the node becomes dirty.
void is_entries_encode(isctx* ctx, const isindex* ix, const isentrylist& list, size_t from, size_t to, isnodebuf* nb);
