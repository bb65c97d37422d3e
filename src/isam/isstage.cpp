// A write operation's changes wait in memory until the operation commits them through the
// journal; reads during the operation see them laid over the files.
#include "isam/isops.h"

#include <algorithm>
#include <cstring>

namespace {

bool overlaps(const isstaged& e, int kind, int64_t offset, size_t length) {
    return e.kind == kind && e.offset < offset + static_cast<int64_t>(length) &&
           offset < e.offset + static_cast<int64_t>(e.length);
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
    for (isstaged& e : ctx->staged) {
        if (e.kind == kind && offset >= e.offset &&
            offset + static_cast<int64_t>(length) <= e.offset + static_cast<int64_t>(e.length)) {
            std::memcpy(ctx->stagedBytes.data() + e.at + (offset - e.offset), src, length);
            return;
        }
    }
    // A range that overlaps staged ones takes them into one: staged ranges never overlap.
    int64_t low = offset, high = offset + static_cast<int64_t>(length);
    bool grown = true;
    while (grown) {
        grown = false;
        for (const isstaged& e : ctx->staged) {
            if (!overlaps(e, kind, low, static_cast<size_t>(high - low))) continue;
            if (e.offset < low || e.offset + static_cast<int64_t>(e.length) > high) grown = true;
            low = std::min(low, e.offset);
            high = std::max(high, e.offset + static_cast<int64_t>(e.length));
        }
    }
    size_t at = ctx->stagedBytes.size();
    ctx->stagedBytes.resize(at + static_cast<size_t>(high - low));
    uint8_t* merged = ctx->stagedBytes.data() + at;
    std::vector<isstaged> kept;
    for (const isstaged& e : ctx->staged) {
        if (!overlaps(e, kind, low, static_cast<size_t>(high - low))) {
            kept.push_back(e);
            continue;
        }
        std::memcpy(merged + (e.offset - low), ctx->stagedBytes.data() + e.at, e.length);
    }
    std::memcpy(merged + (offset - low), src, length);
    kept.push_back({kind, low, static_cast<uint32_t>(high - low), at});
    ctx->staged.swap(kept);
}

bool is_journal_overlay(const isctx* ctx, int kind, uint8_t* buffer, size_t length, int64_t offset, int64_t got) {
    // Bytes past what the file gave must all come from staged ranges.
    int64_t covered = offset + std::max<int64_t>(got, 0);
    int64_t end = offset + static_cast<int64_t>(length);
    bool progress = true;
    while (covered < end && progress) {
        progress = false;
        for (const isstaged& e : ctx->staged) {
            if (e.kind != kind || e.offset > covered || e.offset + static_cast<int64_t>(e.length) <= covered) continue;
            covered = e.offset + static_cast<int64_t>(e.length);
            progress = true;
        }
    }
    if (covered < end) return false;
    for (const isstaged& e : ctx->staged) {
        if (!overlaps(e, kind, offset, length)) continue;
        int64_t low = std::max(offset, e.offset);
        int64_t high = std::min(end, e.offset + static_cast<int64_t>(e.length));
        std::memcpy(buffer + (low - offset), ctx->stagedBytes.data() + e.at + (low - e.offset),
                    static_cast<size_t>(high - low));
    }
    return true;
}

void is_journal_discard(isctx* ctx) {
    ctx->staged.clear();
    ctx->stagedBytes.clear();
}
