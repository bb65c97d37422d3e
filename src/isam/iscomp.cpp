// Compressed keys inside index nodes: leading and trailing counts, repeated keys.
#include "isam/isops.h"

#include <cstring>

namespace {
// Counts are read back as signed bytes.
constexpr int MaxCount = 127;
}  // namespace

int is_pad_char(int flags) { return (flags & KF_NULPAD) ? 0 : ' '; }

// Returns the bytes written; 0 means the key repeats the previous one and not even count bytes are
// stored.
int is_key_compress(uint8_t* out, const uint8_t* previous, const uint8_t* key, int flags, int keylen) {
    if (previous && (flags & KF_DUPCOMP) && std::memcmp(previous, key, keylen) == 0) return 0;
    int written = 0;
    int lead = 0;
    if (flags & KF_LEADCOMP) {
        if (previous)
            while (lead < keylen && lead < MaxCount && previous[lead] == key[lead]) ++lead;
        out[written++] = static_cast<uint8_t>(lead);
    }
    int trail = 0;
    if (flags & KF_TRAILCOMP) {
        int pad = is_pad_char(flags);
        while (trail < MaxCount && keylen - trail > lead && key[keylen - trail - 1] == pad) ++trail;
        out[written++] = static_cast<uint8_t>(trail);
    }
    // With both counts on and keylen 10, "SMITH" after "SMART", space-padded, gives lead 2, trail
    // 5 and stores "ITH": five bytes in all. The trail loop stops at lead, so this is never
    // negative.
    int stored = keylen - lead - trail;
    std::memcpy(out + written, key + lead, stored);
    return written + stored;
}

// On entry key must hold the preceding entry's expanded key, as repeats and leading bytes are kept
// from it. Returns the offset behind this entry, or -1 when it does not fit in used.
int is_entry_expand(const uint8_t* node, int used, uint8_t* key, int flags, int keylen, int serialWidth, int offset) {
    if (offset < 2 || offset >= used) return -1;
    // The high bit of the preceding entry's last four bytes marks this key as a repeat.
    bool repeats = offset > 5 && (node[offset - 4] & 0x80) && (flags & KF_DUPCOMP);
    int pos = offset;
    if (!repeats) {
        int lead = 0, trail = 0;
        if (flags & KF_LEADCOMP) lead = static_cast<int8_t>(node[pos++]);
        if (flags & KF_TRAILCOMP) {
            if (pos >= used) return -1;
            trail = static_cast<int8_t>(node[pos++]);
        }
        if (lead < 0 || trail < 0 || lead + trail > keylen) return -1;
        int stored = keylen - lead - trail;
        if (pos + stored > used) return -1;
        std::memcpy(key + lead, node + pos, stored);
        std::memset(key + keylen - trail, is_pad_char(flags), trail);
        pos += stored;
    }
    // Even a repeat carries its own serial and four-byte tail.
    pos += serialWidth + 4;
    if (pos > used) return -1;
    return pos;
}
