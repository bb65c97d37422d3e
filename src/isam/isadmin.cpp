// The process-wide open-file table and the physical files its handles share.
#include "isam/isops.h"

#include "platform/runtime/files.h"
#include "platform/runtime/paths.h"

#include <cerrno>
#include <vector>

namespace {

std::vector<isctx*> table;

isctx* find_sharer(const isctx* ctx) {
    for (isctx* other : table)
        if (other && other != ctx && other->name == ctx->name) return other;
    return nullptr;
}

}  // namespace

void is_phys_close(isphys& phys) {
    is_view_release(phys);
    for (int* fd : {&phys.indexFd, &phys.dataFd, &phys.lockFd}) {
        if (*fd >= 0) rt::FileClose(*fd);
        *fd = -1;
    }
    is_journal_close(phys);
}

namespace {

void open_files(isctx* ctx) {
    ctx->phys->indexFd = is_file_open_fd(ctx, IskIndex);
    uint8_t length[2];
    is_file_read(ctx, IskIndex, length, 2, IshRecordLength);
    if (is_get_be16(length) != 0) ctx->phys->dataFd = is_file_open_fd(ctx, IskData);
}

// A build comes with its lock file open and the file held alone, and keeps it should the
// attach fail: it removes what it made before it lets go. A locking open takes the open
// lock before it opens the files: an erase or a failed build removes them only holding the
// file alone, so the files opened under the lock are the ones at the name.
void attach(isctx* ctx) {
    bool handedIn = ctx->phys != nullptr;
    if (isctx* other = handedIn ? nullptr : find_sharer(ctx)) {
        if ((other->mode | ctx->mode) & ISM_EXCLUSIVE) is_raise(ctx, ISE_FILELOCKED);
        // Shared descriptors opened without locks (read-only) cannot serve a locking handle.
        if ((other->mode ^ ctx->mode) & ISM_NOLOCK) is_raise(ctx, ISE_FILELOCKED);
        ctx->phys = other->phys;
        return;
    }
    if (!handedIn) ctx->phys = std::make_shared<isphys>();
    bool locking = !(ctx->mode & ISM_NOLOCK);
    try {
        if (locking) {
            if (ctx->phys->lockFd < 0) {
                // A name without an index file gets no lock file from an attempt to open it.
                errno = ENOENT;
                if (!rt::PathExists(is_file_name(ctx, IskIndex)))
                    is_raise(ctx, is_os_errno(errno), IskIndex + IsioOpen);
                ctx->phys->lockFd = is_file_open_fd(ctx, IskLock);
            }
            if (ctx->mode & ISM_EXCLUSIVE)
                is_open_lock_excl(ctx);
            else
                is_open_lock(ctx);
            is_journal_settle_names(ctx->base);
        }
        open_files(ctx);
        if (locking) is_journal_settle_open(ctx);
    } catch (const IsRaised&) {
        if (handedIn) throw;
        is_phys_close(*ctx->phys);
        ctx->phys.reset();
        ctx->lockState = 0;
        throw;
    }
}

void detach(isctx* ctx) {
    if (!ctx->phys) return;
    bool shared = find_sharer(ctx) != nullptr;
    if (!shared) {
        try {
            is_open_unlock(ctx);
        } catch (const IsRaised&) {
            // Best effort: closing the lock file just below drops its locks anyway.
        }
        is_phys_close(*ctx->phys);
    }
    ctx->phys.reset();
}

}  // namespace

isctx* is_lookup(int handle) {
    if (handle < 0 || handle >= static_cast<int>(table.size())) return nullptr;
    return table[handle];
}

int is_table_size() { return static_cast<int>(table.size()); }
void is_table_clear() { table.clear(); }

void is_register(isctx* ctx) {
    size_t entry = 0;
    while (entry < table.size() && table[entry]) ++entry;
    if (entry == table.size()) table.resize(table.size() + 10, nullptr);
    attach(ctx);
    table[entry] = ctx;
    ctx->tableEntry = static_cast<int32_t>(entry) + 1;
}

void is_unregister(isctx* ctx) {
    if (!is_registered(ctx)) return;
    table[ctx->tableEntry - 1] = nullptr;
    detach(ctx);
    ctx->tableEntry = 0;
}

bool is_registered(const isctx* ctx) {
    return ctx->tableEntry > 0 && ctx->tableEntry <= static_cast<int>(table.size()) &&
           table[ctx->tableEntry - 1] == ctx;
}

bool is_shared_in_process(const isctx* ctx) {
    for (const isctx* other : table)
        if (other && other != ctx && other->phys == ctx->phys) return true;
    return false;
}

bool is_held_by_other(isctx* ctx, int32_t recordNumber) {
    for (isctx* other : table) {
        if (!other || other == ctx || other->phys != ctx->phys) continue;
        if (other->lockState & IslFileRecs) return true;
        if (recordNumber == 0 ? is_rec_any_in_table(other) : is_rec_in_table(other, recordNumber)) return true;
    }
    return false;
}
