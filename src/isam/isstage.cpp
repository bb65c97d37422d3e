// A write operation's changes wait in memory until the operation commits them through the
// journal; reads during the operation see them laid over the files. The ranges are kept by
// file and offset, so that an operation that stages many (adding an index) pays a lookup
// per read and write, not a scan.
#include "isam/isops.h"

#include <algorithm>
#include <cstring>

namespace {

int64_t end_of(const isstaged& e) { return e.offset + static_cast<int64_t>(e.length); }

// The first range of the kind that ends after offset: the one holding it, or the next.
template <class Map>
auto first_after(Map& staged, int kind, int64_t offset) {
    auto it = staged.upper_bound({kind, offset});
    if (it != staged.begin()) {
        auto before = std::prev(it);
        if (before->second.kind == kind && end_of(before->second) > offset) return before;
    }
    return it;
}

std::string scratchBase;

}  // namespace

void is_journal_scratch(const std::string& base) { scratchBase = base; }

bool is_journal_staging(const isctx* ctx) {
    return ctx->curOp == ISOP_WRITE && ctx->phys && !(ctx->mode & ISM_NOLOCK) &&
           (scratchBase.empty() || ctx->base != scratchBase);
}

void is_journal_stage(isctx* ctx, int kind, const void* bytes, size_t length, int64_t offset) {
    auto* src = static_cast<const uint8_t*>(bytes);
    int64_t end = offset + static_cast<int64_t>(length);
    auto& staged = ctx->staged;
    auto it = first_after(staged, kind, offset);
    if (it != staged.end() && it->second.kind == kind && it->second.offset <= offset && end <= end_of(it->second)) {
        std::memcpy(ctx->stagedBytes.data() + it->second.at + (offset - it->second.offset), src, length);
        return;
    }
    // A range that overlaps staged ones takes them into one: staged ranges never overlap.
    int64_t low = offset, high = end;
    auto last = it;
    while (last != staged.end() && last->second.kind == kind && last->second.offset < end) {
        low = std::min(low, last->second.offset);
        high = std::max(high, end_of(last->second));
        ++last;
    }
    size_t at = ctx->stagedBytes.size();
    ctx->stagedBytes.resize(at + static_cast<size_t>(high - low));
    uint8_t* merged = ctx->stagedBytes.data() + at;
    for (auto e = it; e != last; ++e)
        std::memcpy(merged + (e->second.offset - low), ctx->stagedBytes.data() + e->second.at, e->second.length);
    std::memcpy(merged + (offset - low), src, length);
    staged.erase(it, last);
    staged[{kind, low}] = {kind, low, static_cast<uint32_t>(high - low), at};
}

bool is_journal_overlay(const isctx* ctx, int kind, uint8_t* buffer, size_t length, int64_t offset, int64_t got) {
    // Bytes past what the file gave must all come from staged ranges.
    int64_t covered = offset + std::max<int64_t>(got, 0);
    int64_t end = offset + static_cast<int64_t>(length);
    auto first = first_after(ctx->staged, kind, offset);
    for (auto it = first; it != ctx->staged.end() && it->second.kind == kind && it->second.offset < end; ++it) {
        const isstaged& e = it->second;
        if (covered < end && e.offset <= covered) covered = std::max(covered, end_of(e));
        int64_t low = std::max(offset, e.offset);
        int64_t high = std::min(end, end_of(e));
        std::memcpy(buffer + (low - offset), ctx->stagedBytes.data() + e.at + (low - e.offset),
                    static_cast<size_t>(high - low));
    }
    return covered >= end;
}

void is_journal_discard(isctx* ctx) {
    ctx->staged.clear();
    ctx->stagedBytes.clear();
}
