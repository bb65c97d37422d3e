// A write operation's staged changes (isstage.h), and whether a handle's writes are staged.
#include "isam/isops.h"

#include <algorithm>
#include <cstring>

namespace {

// Holds the byte ranges a write operation has changed and lays them over what is read from the
// files meanwhile. Staging merges each new range with those it overlaps, so a lookup needs to
// check just one range before the offset. Reads copy the staged pieces over the file's bytes and
// learn whether any gap is left. The journal functions at the end reach the staging through the
// handle's physical file, which may be absent.
int64_t end_of(const isstaged& e) { return e.offset + static_cast<int64_t>(e.length); }

// The first range of the kind that ends after offset: the one holding it, or the next.
template <class Map>
auto first_after(Map& staged, int kind, int64_t offset) {
    // Of the ranges that start at or before offset, only the last can reach past it. With 0-10 and
    // 20-30 staged, offset 5 gives the first and offset 10 the second. The result may be the end
    // or another kind, which callers test.
    auto it = staged.upper_bound({kind, offset});
    if (it != staged.begin()) {
        auto before = std::prev(it);
        if (before->second.kind == kind && end_of(before->second) > offset) return before;
    }
    return it;
}

}  // namespace

void isstaging::stage(int kind, const void* bytes, size_t length, int64_t offset) {
    auto* src = static_cast<const uint8_t*>(bytes);
    int64_t end = offset + static_cast<int64_t>(length);
    auto it = first_after(ranges_, kind, offset);
    if (it != ranges_.end() && it->second.kind == kind && it->second.offset <= offset && end <= end_of(it->second)) {
        std::memcpy(bytes_.data() + it->second.at + (offset - it->second.offset), src, length);
        return;
    }
    // A range that overlaps staged ones takes them into one: staged ranges never overlap.
    int64_t low = offset, high = end;
    // With 0-10 and 20-30 staged, a new range 5-25 gives low 0 and high 30, and one range of 30
    // bytes replaces both.
    auto last = it;
    while (last != ranges_.end() && last->second.kind == kind && last->second.offset < end) {
        low = std::min(low, last->second.offset);
        high = std::max(high, end_of(last->second));
        ++last;
    }
    size_t at = bytes_.size();
    bytes_.resize(at + static_cast<size_t>(high - low));
    uint8_t* merged = bytes_.data() + at;
    for (auto e = it; e != last; ++e)
        std::memcpy(merged + (e->second.offset - low), bytes_.data() + e->second.at, e->second.length);
    // Copied last, so the new bytes win over the older staged ones.
    std::memcpy(merged + (offset - low), src, length);
    ranges_.erase(it, last);
    ranges_[{kind, low}] = {kind, low, static_cast<uint32_t>(high - low), at};
}

bool isstaging::overlay(int kind, uint8_t* buffer, size_t length, int64_t offset, int64_t got) const {
    // Bytes past what the file gave must all come from staged ranges.
    int64_t covered = offset + std::max<int64_t>(got, 0);
    int64_t end = offset + static_cast<int64_t>(length);
    for (auto it = first_after(ranges_, kind, offset);
         it != ranges_.end() && it->second.kind == kind && it->second.offset < end; ++it) {
        const isstaged& e = it->second;
        // Ranges come in rising order, so a gap stops the count for good: with 40 of 100 bytes
        // read and 30-60 and 70-100 staged, covered stays at 60 and the read fails.
        if (covered < end && e.offset <= covered) covered = std::max(covered, end_of(e));
        int64_t low = std::max(offset, e.offset);
        int64_t high = std::min(end, end_of(e));
        std::memcpy(buffer + (low - offset), bytes_.data() + e.at + (low - e.offset), static_cast<size_t>(high - low));
    }
    return covered >= end;
}

void isstaging::discard() {
    ranges_.clear();
    bytes_.clear();
}

bool is_journal_staging(const isctx* ctx) {
    return ctx->curOp == ISOP_WRITE && ctx->phys && !(ctx->mode & (ISM_NOLOCK | IsmScratch));
}

void is_journal_stage(isctx* ctx, int kind, const void* bytes, size_t length, int64_t offset) {
    ctx->phys->staging.stage(kind, bytes, length, offset);
}

bool is_journal_overlay(const isctx* ctx, int kind, uint8_t* buffer, size_t length, int64_t offset, int64_t got) {
    if (!ctx->phys) return got >= static_cast<int64_t>(length);
    return ctx->phys->staging.overlay(kind, buffer, length, offset, got);
}

void is_journal_discard(isctx* ctx) {
    if (ctx->phys) ctx->phys->staging.discard();
}
