// The two free lists of a file: index nodes (list 1) and data record numbers (list 2).
//
// A free-list node (an index node, S bytes; big-endian), heads in header offsets 25/29:
//   0      2  used length: 6 + 4 * count
//   2      4  next node of the list, 0 in the last
//   6         the free numbers, 4 bytes each, oldest first; used length + 4 <= S - 4
//   S-3    1  FF              S-2  1  7F
// The nodes that hold the data list are index nodes taken from the node list.
#include "isam/isops.h"

#include <algorithm>
#include <cstring>

#include "platform/runtime/files.h"

namespace {

isfreelist& list_of(isctx* ctx, int list) { return ctx->freeLists[list - 1]; }

bool number_ok(const isctx* ctx, int list, uint32_t n) {
    if (list == 1) return n >= 2 && n <= static_cast<uint32_t>(ctx->freeLists[0].last);
    return n >= 1 && n <= static_cast<uint32_t>(ctx->freeLists[1].last);
}

void check_node(isctx* ctx, int list, const uint8_t* bytes, int32_t number) {
    int size = ctx->nodeSize;
    int used = static_cast<int>(is_get_be16(bytes));
    if (bytes[size - 3] != 0xFF || bytes[size - 2] != 0x7F) is_fatal(ctx, "ISFREE", 150);
    if (used < 6 || used > size - 4 || (used - 6) % 4 != 0) is_fatal(ctx, "ISFREE", 151);
    // A data-list node goes back to the node list once it holds no numbers.
    if (list == 2 && used == 6) is_fatal(ctx, "ISFREE", 154);
    uint32_t next = is_get_be32(bytes + 2);
    if (next != 0 && (!number_ok(ctx, 1, next) || next == static_cast<uint32_t>(number))) is_fatal(ctx, "ISFREE", 152);
    for (int pos = 6; pos < used; pos += 4) {
        uint32_t n = is_get_be32(bytes + pos);
        if (!number_ok(ctx, list, n) || (list == 1 && n == static_cast<uint32_t>(number))) is_fatal(ctx, "ISFREE", 153);
    }
}

// Whole slots the data file holds. A damaged header or free list may name records far past
// them; writing there would leave a gap of that size for every walk in physical order.
// Without data records (or a size to tell) nothing is bounded.
int64_t data_slots(isctx* ctx) {
    if (ctx->recordLength > 0 && ctx->dataSize < 0) ctx->dataSize = rt::FileSize(ctx->fd(IskData));
    const int64_t size = ctx->recordLength > 0 ? ctx->dataSize : -1;
    return size < 0 ? INT32_MAX : size / ctx->slotSize;
}

void ensure_buffer(isctx* ctx, isfreelist& fl) {
    if (!fl.node) fl.node = static_cast<uint8_t*>(is_alloc(ctx, ctx->nodeSize));
}

void load(isctx* ctx, int list) {
    isfreelist& fl = list_of(ctx, list);
    if (fl.state != 0) return;
    ensure_buffer(ctx, fl);
    if (!number_ok(ctx, 1, static_cast<uint32_t>(fl.head))) is_fatal(ctx, "ISFREE", 149);
    bool pending = false;
    for (const ispending& p : ctx->pendingFree) {
        if (p.number != fl.head) continue;
        std::memcpy(fl.node, p.bytes.data(), ctx->nodeSize);
        pending = true;
    }
    if (!pending) is_node_get(ctx, fl.node, fl.head);
    check_node(ctx, list, fl.node, fl.head);
    fl.used = static_cast<int>(is_get_be16(fl.node));
    fl.state = 1;
}

void start_node(isctx* ctx, isfreelist& fl, int32_t number, int32_t next) {
    ensure_buffer(ctx, fl);
    std::memset(fl.node, 0, ctx->nodeSize);
    is_node_trailer(ctx, fl.node, 0xFF, 0x7F);
    is_put_be32(fl.node + 2, static_cast<uint32_t>(next));
    fl.head = number;
    fl.used = 6;
    fl.state = 2;
}

}  // namespace

int32_t is_free_alloc(isctx* ctx, int list) {
    isfreelist& fl = list_of(ctx, list);
    if ((list == 2 && (ctx->state & IssAppendOnly)) || fl.head == 0) {
        if (list == 2) fl.last = static_cast<int32_t>(std::min<int64_t>(fl.last, data_slots(ctx)));
        if (fl.last >= 0x7FFFFFFF) is_raise(ctx, ISE_NOFREE);
        return ++fl.last;
    }
    load(ctx, list);
    int32_t result = fl.used > 6 ? static_cast<int32_t>(is_get_be32(fl.node + fl.used - 4)) : fl.head;
    if (list == 2 && result > data_slots(ctx)) is_fatal(ctx, "ISFREE", 154);
    fl.used -= 4;
    if (fl.used > (list == 1 ? 2 : 6)) {
        is_put_be16(fl.node, static_cast<uint32_t>(fl.used));
        fl.state = 2;
        return result;
    }
    int32_t finished = fl.head;
    fl.head = static_cast<int32_t>(is_get_be32(fl.node + 2));
    fl.state = 0;
    for (auto it = ctx->pendingFree.begin(); it != ctx->pendingFree.end(); ++it) {
        if (it->number != finished) continue;
        ctx->pendingFree.erase(it);
        break;
    }
    if (list == 2) is_free_release(ctx, 1, finished);
    return result;
}

void is_free_release(isctx* ctx, int list, int32_t number) {
    isfreelist& fl = list_of(ctx, list);
    if (list == 2 && (ctx->state & IssAppendOnly)) return;
    if (!number_ok(ctx, list, static_cast<uint32_t>(number))) is_fatal(ctx, "ISFREE", 160);
    if (fl.head == 0) {
        if (list == 1) {
            start_node(ctx, fl, number, 0);
            return;
        }
        start_node(ctx, fl, is_free_alloc(ctx, 1), 0);
    } else {
        load(ctx, list);
        if (fl.used + 4 > ctx->nodeSize - 4) {
            // The full node waits for the flush with the rest of the operation.
            is_put_be16(fl.node, static_cast<uint32_t>(fl.used));
            ctx->pendingFree.push_back({fl.head, std::vector<uint8_t>(fl.node, fl.node + ctx->nodeSize)});
            int32_t oldHead = fl.head;
            if (list == 1) {
                start_node(ctx, fl, number, oldHead);
                is_put_be16(fl.node, 6);
                return;
            }
            start_node(ctx, fl, is_free_alloc(ctx, 1), oldHead);
        }
    }
    is_put_be32(fl.node + fl.used, static_cast<uint32_t>(number));
    fl.used += 4;
    is_put_be16(fl.node, static_cast<uint32_t>(fl.used));
    fl.state = 2;
}

int32_t is_free_count(isctx* ctx, int list) {
    isfreelist& fl = list_of(ctx, list);
    if (fl.state == 2) is_fatal(ctx, "ISFREE", 147);
    std::vector<uint8_t> bytes(ctx->nodeSize);
    int32_t count = 0;
    int32_t node = fl.head;
    int32_t steps = 0;
    while (node != 0) {
        if (++steps > ctx->freeLists[0].last || !number_ok(ctx, 1, static_cast<uint32_t>(node)))
            is_fatal(ctx, "ISFREE", 148);
        is_node_get(ctx, bytes.data(), node);
        check_node(ctx, list, bytes.data(), node);
        count += (static_cast<int32_t>(is_get_be16(bytes.data())) - 6) / 4;
        node = static_cast<int32_t>(is_get_be32(bytes.data() + 2));
    }
    fl.state = 0;
    return count;
}

void is_free_flush(isctx* ctx) {
    for (const ispending& p : ctx->pendingFree) is_node_put(ctx, p.bytes.data(), p.number);
    ctx->pendingFree.clear();
    for (isfreelist& fl : ctx->freeLists) {
        if (fl.state != 2) continue;
        is_put_be16(fl.node, static_cast<uint32_t>(fl.used));
        is_node_put(ctx, fl.node, fl.head);
        fl.state = 1;
    }
}

void is_free_clear_data(isctx* ctx, int list) {
    if (list != 2) is_raise(ctx, ISE_BADARG);
    isfreelist& data = list_of(ctx, 2);
    std::vector<int32_t> nodes;
    std::vector<uint8_t> bytes(ctx->nodeSize);
    for (int32_t node = data.head; node != 0;) {
        if (static_cast<int32_t>(nodes.size()) >= ctx->freeLists[0].last ||
            !number_ok(ctx, 1, static_cast<uint32_t>(node)))
            is_fatal(ctx, "ISFREE", 170);
        is_node_get(ctx, bytes.data(), node);
        check_node(ctx, 2, bytes.data(), node);
        nodes.push_back(node);
        node = static_cast<int32_t>(is_get_be32(bytes.data() + 2));
    }
    data.head = 0;
    data.state = 0;
    // The last data record number stays: slots past it may hold what a failed write left.
    for (int32_t node : nodes) is_free_release(ctx, 1, node);
}

void is_free_drop(isctx* ctx, int reason) {
    ctx->pendingFree.clear();
    for (isfreelist& fl : ctx->freeLists)
        if (reason == ISOP_READ || fl.state == 2) fl.state = 0;
}

void is_free_release_buffers(isctx* ctx) {
    for (isfreelist& fl : ctx->freeLists) {
        is_mem_free(fl.node);
        fl.node = nullptr;
        fl.state = 0;
    }
    ctx->pendingFree.clear();
}
