// Data file slots: the record, its state byte and, in files with masks, its index mask.
//
// Record n lies at (n - 1) * slot size in the data file, without header:
//   0              record length  the record's bytes
//   record length  1              state: 0A live, 00 deleted (anything else reads as live)
//   + 1            4              index-exclusion mask, big-endian, only with masks;
//                                 bit i set: no entry in index i
#include "isam/isops.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
constexpr uint8_t Live = 0x0A;
constexpr uint8_t Deleted = 0x00;
// A view that falls behind the file is mapped again only once the file has grown by this
// much, or by a quarter of the view; the slots between are read.
constexpr int64_t MinViewGrowth = 64 * 1024;

int64_t slot_offset(const isctx* ctx, int32_t n) { return static_cast<int64_t>(n - 1) * ctx->slotSize; }

// Slots come from a shared view of the data file where one can be had: the system's cache
// without a call per record, and other openers' writes show in it as they do in a read.
bool view_read(isctx* ctx, uint8_t* buffer, size_t length, int64_t offset) {
    isphys& phys = *ctx->phys;
    const int64_t end = offset + static_cast<int64_t>(length);
    const int64_t mapped = static_cast<int64_t>(phys.dataView.length);
    if (is_journal_staged(ctx)) return false;
    if (end > mapped) {
        if (phys.dataViewRefused || ctx->dataSize < end) return false;
        if (phys.dataView.bytes && ctx->dataSize < mapped + std::max(mapped / 4, MinViewGrowth)) return false;
        rt::FileUnmapView(phys.dataView);
        phys.dataView = rt::FileMapView(phys.dataFd, static_cast<size_t>(ctx->dataSize));
        phys.dataViewRefused = !phys.dataView.bytes;
        if (end > static_cast<int64_t>(phys.dataView.length)) return false;
    }
    errno = 0;
    if (rt::FileViewRead(phys.dataView, buffer, length, static_cast<size_t>(offset)) != static_cast<int64_t>(length))
        is_raise(ctx, is_os_errno(errno), IskData + IsioRead);
    return true;
}

void data_read(isctx* ctx, uint8_t* buffer, size_t length, int64_t offset) {
    if (!view_read(ctx, buffer, length, offset)) is_file_read(ctx, IskData, buffer, length, offset);
}

}  // namespace

void is_slot_read(isctx* ctx, uint8_t* record, int32_t n) {
    if (n < 1 || n > ctx->freeLists[1].last) is_raise(ctx, ISE_NOCURRENT);
    data_read(ctx, ctx->slot.data(), static_cast<size_t>(ctx->slotSize), slot_offset(ctx, n));
    if (record) std::memcpy(record, ctx->slot.data(), ctx->recordLength);
}

void is_slot_write(isctx* ctx, const uint8_t* record, int32_t n) {
    if (record) std::memcpy(ctx->slot.data(), record, ctx->recordLength);
    ctx->slot[ctx->recordLength] = Live;
    if (ctx->mode & ISM_RECMASK) is_put_be32(ctx->slot.data() + ctx->recordLength + 1, ctx->recMask);
    is_file_write(ctx, IskData, ctx->slot.data(), ctx->slotSize, slot_offset(ctx, n));
}

bool is_slot_deleted(isctx* ctx, int32_t n) {
    uint8_t state = 0;
    data_read(ctx, &state, 1, slot_offset(ctx, n) + ctx->recordLength);
    return state == Deleted;
}

void is_slot_erase(isctx* ctx, int32_t n) {
    uint8_t state = Deleted;
    is_file_write(ctx, IskData, &state, 1, slot_offset(ctx, n) + ctx->recordLength);
}

uint32_t is_slot_mask(const isctx* ctx) {
    if (!(ctx->mode & ISM_RECMASK)) return 0;
    return is_get_be32(ctx->slot.data() + ctx->recordLength + 1);
}

bool is_slot_live(const isctx* ctx) { return ctx->slot[ctx->recordLength] == Live; }
