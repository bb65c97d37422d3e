// Building, opening, closing, erasing and renaming ISAM files; the header node.
//
// An ISAM file N is N.idx (index), N.dat (data slots, absent for keys only), N.lck (lock
// ranges) and N.jnl (journal); N.lnk, when present, names another base. The index file is
// nodes of S = 1024 bytes, node n at (n - 1) * S, big-endian integers. Node 1, the header:
//   0      6  FE 53 02 02 04 04              41     4  update counter, +1 per header write
//   6      2  node size - 1                  45     4  unique-id counter, 1 when new
//   8      2  descriptors in the chain       54     1  8 (written, never read)
//   10     1  7 (written, never read)        59     2  maximum length (variable), else 0
//   11     1  duplicate serial width, 4      S-16  10  user area, the caller's
//   13     2  record length                  S-6    2  flags: 0x01 masks, 0x02 append only,
//   15     4  first key-descriptor node                   0x04 variable length
//   25/29  4  free-list heads: data, nodes   S-4    4  "kjsk"
//   33/37  4  last data record, last node    others    0
// Key descriptors: iskeydesc.cpp; tree nodes: isidxio.cpp; free lists: isfree.cpp; data
// slots: isslot.cpp; lock ranges: islock.cpp; journal: isjournal_format.cpp.
//
// Who may make, take over or remove the parts of a name. A live builder holds the lock
// file's exclusive open range from before it makes N.idx until the file is whole; the
// system drops it when the builder is killed. N.lck is made when missing and never
// removed, so that every process locks the same file. Builds lock: one without locks is
// refused, as it could not tell a live build's parts from leftovers.
//   build     opens N.lck and, within one lock wait, looks at N.idx while holding the
//             opener counter's bytes, which keeps others from holding or taking the range:
//             not empty, it is a file (a killed build's half-written one the next open
//             completes from its journal): EEXIST, nothing touched. Else it takes the range
//             without waiting:
//     taken     N.idx made new (O_EXCL): the build's. N.idx there and empty: a killed
//               build's, taken over. Not empty (a build came and went in between): EEXIST.
//               N.dat and N.jnl there are leftovers and go; N.dat is made; the first bytes
//               go through a new journal; synced, registered, and only then the range
//               becomes the builder's shared byte.
//     refused   another build is about to begin or has just failed: it looks again.
//             While another holds the range (a build in progress, an exclusive open) it
//             waits. When the holder outlasts the wait: EEXIST when N.idx is not empty, else
//             ISE_FILELOCKED (an empty one may be a live build's, which can still fail). So
//             a build of a name another process holds open exclusively answers EEXIST only
//             after the lock wait.
//   failing   removes N.idx, N.dat, N.jnl in that order before it lets go, so that a kill
//             in between leaves parts the next build takes over.
//   open      takes the open lock before it opens N.idx and N.dat, so that it never holds
//             parts an erase or a failed build removed; it waits for a build in progress,
//             and one that outlasts the wait refuses it (ISE_FILELOCKED). It changes
//             nothing there.
//   erase     of a name without a file (no N.idx, or an empty one) takes the range and
//             removes what is left; a file it opens alone, as before. A part that stays
//             fails it.
// So a build told EEXIST finds the builder gone and the file whole, and can open it.
#include "isam/isframe.h"

#include "platform/runtime/files.h"

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

constexpr uint8_t Magic[6] = {0xFE, 0x53, 0x02, 0x02, 0x04, 0x04};
constexpr int MaxDescriptors = IsMaxIndexes + 1;
// Two bytes every header carries and no reader looks at.
constexpr uint8_t FixedSeven = 7;
constexpr uint8_t FixedEight = 8;
constexpr uint16_t FlagRecordMasks = 0x01;
constexpr uint16_t FlagAppendOnly = 0x02;
constexpr uint16_t FlagVariableLength = 0x04;

int flags_offset(const isctx* ctx) { return ctx->nodeSize - IshFlagsFromEnd; }

uint16_t flags_word(const isctx* ctx) {
    uint16_t flags = 0;
    if (ctx->mode & ISM_RECMASK) flags |= FlagRecordMasks;
    if (ctx->state & IssAppendOnly) flags |= FlagAppendOnly;
    if ((ctx->mode & (ISM_VARLEN | ISM_VARLEN_FILE)) == (ISM_VARLEN | ISM_VARLEN_FILE)) flags |= FlagVariableLength;
    return flags;
}

// The fields that change while a file is in use.
void take_dynamic_fields(isctx* ctx) {
    const uint8_t* h = ctx->header.data();
    ctx->freeLists[1].head = static_cast<int32_t>(is_get_be32(h + IshDataFreeHead));
    ctx->freeLists[0].head = static_cast<int32_t>(is_get_be32(h + IshIndexFreeHead));
    ctx->freeLists[1].last = static_cast<int32_t>(is_get_be32(h + IshLastData));
    ctx->freeLists[0].last = static_cast<int32_t>(is_get_be32(h + IshLastIndex));
    ctx->updateCounter = is_get_be32(h + IshUpdateCounter);
    ctx->uniqueId = static_cast<int32_t>(is_get_be32(h + IshUniqueId));
    if (is_get_be16(h + flags_offset(ctx)) & FlagAppendOnly)
        ctx->state |= IssAppendOnly;
    else
        ctx->state &= ~IssAppendOnly;
    // A last record number the data file has no slot for is not the engine's; walks in
    // physical order would run to it.
    int dataFd = ctx->fd(IskData);
    ctx->dataSize = dataFd >= 0 && ctx->recordLength > 0 ? rt::FileSize(dataFd) : -1;
    if (ctx->dataSize >= 0) {
        int64_t slot = ctx->recordLength + 1 + ((ctx->mode & ISM_RECMASK) ? 4 : 0);
        if (static_cast<int64_t>(ctx->freeLists[1].last) * slot > ctx->dataSize) is_fatal(ctx, "ISSYSTEM", 15);
    }
    int32_t lastIndex = ctx->freeLists[0].last;
    auto nodeOk = [&](int32_t n) { return n == 0 || (n >= 2 && n <= lastIndex); };
    if (lastIndex < 1 || ctx->freeLists[1].last < 0 || !nodeOk(ctx->freeLists[0].head) ||
        !nodeOk(ctx->freeLists[1].head))
        is_fatal(ctx, "ISSYSTEM", 11);
}

// The file's length; none when there is no such file. A file that is there but cannot be
// looked at is the call's I/O error: it may be a file.
std::optional<int64_t> file_length(isctx* ctx, int kind) {
    errno = 0;
    int fd = rt::FileOpen(is_file_name(ctx, kind), rt::OF_READ);
    if (fd < 0 && errno == ENOENT) return std::nullopt;
    if (fd < 0) is_raise(ctx, is_os_errno(errno), kind + IsioOpen);
    errno = 0;
    int64_t length = rt::FileSize(fd);
    int err = errno;
    rt::FileClose(fd);
    if (length < 0) is_raise(ctx, is_os_errno(err), kind + IsioSeek);
    return length;
}

// The name for a build, as the table at the top has it: its index file made new, or a
// killed build's empty one taken over; EEXIST for a file. All within one lock wait.
void claim_name(isctx* ctx) {
    auto claimed = [&] {
        std::optional<int64_t> index;
        // Looked at while no other opener can hold the file alone, an index file with
        // bytes in it is no live build's.
        if (!is_open_excl_barred(ctx, [&] { index = file_length(ctx, IskIndex); })) return false;
        if (index > 0) is_raise(ctx, EEXIST, IskIndex + IsioCreate);
        // Refused: another build is about to begin or has just failed: look again.
        if (!is_open_lock_try_excl(ctx)) return false;
        if (is_file_create(ctx, IskIndex) || file_length(ctx, IskIndex) == 0) return true;
        is_raise(ctx, EEXIST, IskIndex + IsioCreate);
    };
    if (is_retry_within_limit(claimed)) return;
    // Held alone past the wait: an empty index file may be a live build's, which can still
    // fail; one with bytes is a file held open exclusively.
    if (file_length(ctx, IskIndex) > 0) is_raise(ctx, EEXIST, IskIndex + IsioCreate);
    is_raise(ctx, ISE_FILELOCKED);
}

constexpr unsigned IndexPart = 1, DataPart = 2, JournalPart = 4;

// Removes parts of a name, the index first: a kill in between leaves parts the next build
// takes over. Strict, a part that is there and stays raises; a failed build's clean-up
// goes on past one, its own error being the one its caller needs.
void remove_parts(isctx* ctx, unsigned parts, bool strict) {
    auto stays = [&](int kind) {
        if (strict) is_raise(ctx, is_os_errno(errno), kind + IsioErase);
    };
    for (auto [kind, part] : {std::pair{IskIndex, IndexPart}, std::pair{IskData, DataPart}})
        if ((parts & part) && !is_file_remove(ctx, kind)) stays(kind);
    if ((parts & JournalPart) && !is_journal_erase(ctx->base)) stays(IskIndex);
}

// An erased file must not come back after a power cut.
void erase_parts(isctx* ctx, bool data) {
    remove_parts(ctx, IndexPart | (data ? DataPart : 0) | JournalPart, true);
    if (!is_folder_sync(is_file_name(ctx, IskIndex))) is_raise(ctx, is_os_errno(errno), IskIndex + IsioErase);
}

// A mode that names no way of locking locks by hand.
int with_default_lock(int mode) {
    return (mode & (ISM_NOLOCK | ISM_AUTOLOCK | ISM_MANLOCK | ISM_EXCLUSIVE)) ? mode : mode | ISM_MANLOCK;
}

isctx* new_context(const char* name, int mode) {
    auto* ctx = new isctx;
    ctx->name = name ? name : "";
    ctx->base = is_link_resolve(ctx->name);
    ctx->mode = mode;
    return ctx;
}

int build(const char* name, int recordLength, int maxLength, const iskeyspec* key, int mode) {
    mode = with_default_lock(mode);
    isctx* ctx = new_context(name, mode);
    bool indexMade = false, dataMade = false;
    auto fail = [&](int number) {
        // What the build made or took, removed while the name is still its own.
        if (indexMade) remove_parts(ctx, IndexPart | (dataMade ? DataPart : 0) | JournalPart, false);
        if (ctx->phys && !is_registered(ctx)) is_phys_close(*ctx->phys);
        is_error_detail = ctx->detail;
        is_ctx_free(ctx);
        is_error = number;
        return -1;
    };
    try {
        is_enter(ctx, ISOP_ADMIN);
        // Without the lock file a build could not tell a live build's parts from leftovers.
        if (!name || !*name || !key || (mode & ISM_NOLOCK)) is_raise(ctx, ISE_BADARG);
        if (recordLength < 0 || recordLength > IsMaxRecLen) is_raise(ctx, ISE_BADARG);
        ctx->recordLength = recordLength;
        ctx->slotSize = recordLength + 1;
        if (mode & ISM_VARLEN) {
            if (maxLength >= 0x7F00 || maxLength <= recordLength) is_raise(ctx, ISE_BADARG);
            ctx->maxLength = maxLength;
            ctx->slotSize += 6;
        }
        if (mode & ISM_RECMASK) ctx->slotSize += 4;
        if (recordLength == 0 && (ctx->slotSize > 1 || (mode & ISM_AUTOLOCK))) is_raise(ctx, ISE_BADARG);
        if (!is_keydesc_check(*key, recordLength)) is_raise(ctx, ISE_BADKEY);
        ctx->phys = std::make_shared<isphys>();
        ctx->phys->lockFd = is_file_open_fd(ctx, IskLock);
        claim_name(ctx);
        indexMade = true;
        // Held alone beside no file, a data file and a journal are what a failed or killed
        // build or erase left, or were left beside a file deleted behind the engine's back:
        // they go, as an erase would remove them.
        remove_parts(ctx, (recordLength != 0 ? DataPart : 0) | JournalPart, true);
        if (recordLength != 0) {
            if (!is_file_create(ctx, IskData)) is_raise(ctx, EEXIST, IskData + IsioCreate);
            dataMade = true;
        }
        ctx->phys->indexFd = is_file_open_fd(ctx, IskIndex);
        is_header_init(ctx);
        // The first bytes go through the journal as every change does: the next open finds
        // a whole file or an empty one.
        ctx->curOp = ISOP_WRITE;
        is_keydesc_append(ctx, *key);
        is_header_write(ctx);
        ctx->curOp = ISOP_ADMIN;
        is_journal_checkpoint(ctx);
        is_journal_close(*ctx->phys);
        is_view_release(*ctx->phys);
        rt::FileClose(ctx->phys->indexFd);
        ctx->phys->indexFd = -1;
        ctx->indexes.clear();
        ctx->state &= ~IssPhysical;
        is_register(ctx);
        // Index, data, lock and journal: their names reach the disk before the caller is
        // told the file exists.
        if (!is_folder_sync(is_file_name(ctx, IskIndex))) is_raise(ctx, is_os_errno(errno), IskIndex + IsioCreate);
        int handle = ctx->tableEntry - 1;
        is_header_read(ctx);
        is_keydesc_load(ctx);
        ctx->slot.assign(ctx->slotSize, 0);
        ctx->curIndex = (ctx->state & IssPhysical) ? ctx->nindex() : 0;
        ctx->state |= IssNextIsCurrent;
        if (ctx->physicalOrder()) ctx->curRecord = ctx->recnum = 1;
        // Whole now: others may open it.
        if (!(mode & ISM_EXCLUSIVE)) is_open_lock_downgrade(ctx);
        ctx->curOp = 0;
        is_record_number = ctx->recnum;
        is_record_length = ctx->reclenStatus;
        return handle;
    } catch (const IsRaised& raised) {
        return fail(raised.number);
    } catch (const std::bad_alloc&) {
        return fail(ISE_NOMEMORY);
    }
}

// A name without a file: what a killed or failed build left (a data file, a journal, an
// empty index file), removed under the exclusive open lock, which a live build holds
// throughout. False when the index file holds a file or the name holds nothing.
bool erase_leftovers(const char* name) {
    isctx* ctx = new_context(name, ISM_EXCLUSIVE | ISM_INPUT);
    auto leftover = [&] {
        std::optional<int64_t> index = file_length(ctx, IskIndex);
        return index ? *index == 0 : file_length(ctx, IskData) || is_journal_exists(ctx->base);
    };
    auto release = [&] {
        if (ctx->phys) is_phys_close(*ctx->phys);
        is_ctx_free(ctx);
    };
    bool erased = false;
    try {
        is_enter(ctx, ISOP_ADMIN);
        if (name && *name && leftover()) {
            ctx->phys = std::make_shared<isphys>();
            ctx->phys->lockFd = is_file_open_fd(ctx, IskLock);
            is_open_lock_excl(ctx);
            erased = leftover();
        }
        if (erased) erase_parts(ctx, true);
    } catch (...) {
        release();
        throw;
    }
    release();
    return erased;
}

// Erase and rename open the file alone, exclusively, to read its record length.
isctx* admin_open(const char* name) {
    isctx* ctx = new_context(name, ISM_EXCLUSIVE | ISM_INPUT);
    try {
        is_enter(ctx, ISOP_ADMIN);
        if (!name || !*name) is_raise(ctx, ISE_BADARG);
        is_register(ctx);
        uint8_t length[2];
        is_file_read(ctx, IskIndex, length, 2, IshRecordLength);
        ctx->recordLength = static_cast<int32_t>(is_get_be16(length));
        is_view_release(*ctx->phys);
        for (int* fd : {&ctx->phys->indexFd, &ctx->phys->dataFd}) {
            if (*fd >= 0) rt::FileClose(*fd);
            *fd = -1;
        }
    } catch (...) {
        is_ctx_free(ctx);
        throw;
    }
    return ctx;
}

}  // namespace

void is_header_init(isctx* ctx) {
    ctx->header.assign(ctx->nodeSize, 0);
    uint8_t* h = ctx->header.data();
    std::memcpy(h, Magic, sizeof Magic);
    is_put_be16(h + IshNodeSize, static_cast<uint32_t>(ctx->nodeSize - 1));
    h[IshFixedSeven] = FixedSeven;
    h[IshSerialWidth] = static_cast<uint8_t>(ctx->serialWidth);
    is_put_be16(h + IshRecordLength, static_cast<uint32_t>(ctx->recordLength));
    h[IshFixedEight] = FixedEight;
    is_put_be16(h + IshMaxLength, static_cast<uint32_t>(ctx->maxLength));
    std::memcpy(h + ctx->nodeSize - IshTrailerFromEnd, "kjsk", 4);
    ctx->freeLists[0] = isfreelist{};
    ctx->freeLists[1] = isfreelist{};
    ctx->freeLists[0].last = 1;
    ctx->uniqueId = 1;
    ctx->updateCounter = 0;
    if (ctx->mode & ISM_VARLEN) ctx->mode |= ISM_VARLEN_FILE;
}

void is_header_read(isctx* ctx) {
    uint8_t sizeField[2];
    is_file_read(ctx, IskIndex, sizeField, 2, IshNodeSize);
    if (static_cast<int>(is_get_be16(sizeField)) + 1 != IsNodeSize) is_fatal(ctx, "ISSYSTEM", 10);
    ctx->nodeSize = IsNodeSize;
    ctx->header.resize(ctx->nodeSize);
    is_node_get(ctx, ctx->header.data(), 1);
    const uint8_t* h = ctx->header.data();
    if (h[IshSerialWidth] != IsSerialWidth) is_fatal(ctx, "ISSYSTEM", 12);
    ctx->serialWidth = IsSerialWidth;
    ctx->descCount = static_cast<int32_t>(is_get_be16(h + IshDescCount));
    if (ctx->descCount > MaxDescriptors) is_fatal(ctx, "ISSYSTEM", 13);
    ctx->chainHead = static_cast<int32_t>(is_get_be32(h + IshChainHead));
    ctx->recordLength = static_cast<int32_t>(is_get_be16(h + IshRecordLength));
    if (ctx->recordLength > IsMaxRecLen) is_fatal(ctx, "ISSYSTEM", 14);
    ctx->maxLength = static_cast<int32_t>(is_get_be16(h + IshMaxLength));
    uint32_t flags = is_get_be16(h + flags_offset(ctx));
    if (flags & FlagRecordMasks) ctx->mode |= ISM_RECMASK;
    if (flags & FlagVariableLength) ctx->mode |= ISM_VARLEN | ISM_VARLEN_FILE;
    take_dynamic_fields(ctx);
}

void is_header_write(isctx* ctx) {
    uint8_t* h = ctx->header.data();
    bool changed = false;
    auto put16 = [&](int at, uint32_t value) {
        changed = changed || is_get_be16(h + at) != value;
        is_put_be16(h + at, value);
    };
    auto put32 = [&](int at, int32_t value) {
        changed = changed || is_get_be32(h + at) != static_cast<uint32_t>(value);
        is_put_be32(h + at, static_cast<uint32_t>(value));
    };
    put16(IshDescCount, static_cast<uint32_t>(ctx->descCount));
    put32(IshChainHead, ctx->chainHead);
    put32(IshDataFreeHead, ctx->freeLists[1].head);
    put32(IshIndexFreeHead, ctx->freeLists[0].head);
    put32(IshLastData, ctx->freeLists[1].last);
    put32(IshLastIndex, ctx->freeLists[0].last);
    put32(IshUniqueId, ctx->uniqueId);
    put16(flags_offset(ctx), flags_word(ctx));
    // A change that changes no byte leaves the files and their update counter alone.
    if (!changed && is_journal_staging(ctx) && !is_journal_staged(ctx)) return;
    ++ctx->updateCounter;
    is_put_be32(h + IshUpdateCounter, ctx->updateCounter);
    is_node_put(ctx, h, 1);
    // The header closes every change; the operation's changes reach the files now.
    if (is_journal_staging(ctx)) is_journal_commit(ctx);
}

namespace {

// The update counter, from a shared view of the header where one can be had: a refresh
// that finds nothing changed then costs no system call.
void read_counter(isctx* ctx, uint8_t* counter) {
    isphys& phys = *ctx->phys;
    if (!phys.headerView.bytes && !phys.headerViewRefused) {
        phys.headerView = rt::FileMapView(phys.indexFd, static_cast<size_t>(ctx->nodeSize));
        phys.headerViewRefused = !phys.headerView.bytes;
    }
    if (!phys.headerView.bytes || is_journal_staged(ctx)) {
        is_file_read(ctx, IskIndex, counter, 4, IshUpdateCounter);
        return;
    }
    errno = 0;
    if (rt::FileViewRead(phys.headerView, counter, 4, IshUpdateCounter) != 4)
        is_raise(ctx, is_os_errno(errno), IskIndex + IsioRead);
}

}  // namespace

void is_view_release(isphys& phys) {
    rt::FileUnmapView(phys.headerView);
    rt::FileUnmapView(phys.dataView);
    phys.headerViewRefused = false;
    phys.dataViewRefused = false;
}

void is_refresh(isctx* ctx) {
    bool owed = ctx->phys && ctx->phys->journal.mustReadRing();
    if (!owed && !ctx->viewInDoubt) {
        if (ctx->mode & ISM_EXCLUSIVE) return;
        uint8_t bytes[4];
        read_counter(ctx, bytes);
        uint32_t counter = is_get_be32(bytes);
        if (counter == ctx->updateCounter && !is_journal_pending(ctx, counter)) {
            is_journal_mark(ctx, counter);
            return;
        }
    }
    // Another opener changed the file, or was killed while it did or while it held the
    // file, or a change of this process failed half-way: what is unfinished is completed
    // before anything is read. The new counter vouches for the cached nodes only once
    // they are dropped: until then a failure leaves the next call to refresh in full.
    ctx->viewInDoubt = true;
    is_journal_settle(ctx);
    is_node_get(ctx, ctx->header.data(), 1);
    take_dynamic_fields(ctx);
    is_free_drop(ctx, ISOP_READ);
    is_path_drop(ctx, ISOP_READ);
    ctx->viewInDoubt = false;
    is_journal_mark(ctx, ctx->updateCounter);
}

void is_ctx_free(isctx* ctx) {
    if (!ctx) return;
    is_unregister(ctx);
    for (auto& ix : ctx->indexes) is_path_release(ctx, ix.get());
    is_free_release_buffers(ctx);
    is_mem_free(ctx->recLocks);
    delete ctx;
}

int isbuild(const char* name, int recordLength, const iskeyspec* key, int mode) {
    return build(name, recordLength, 0, key, mode & ~(ISM_VARLEN | IsmScratch));
}

int isbuildvar(const char* name, int minLength, int maxLength, const iskeyspec* key, int mode) {
    return build(name, minLength, maxLength, key, (mode & ~IsmScratch) | ISM_VARLEN);
}

int is_build_scratch(const char* name, int recordLength, int maxLength, const iskeyspec* key, int mode) {
    return build(name, recordLength, maxLength, key, mode | IsmScratch);
}

int isopen(const char* name, int mode) {
    mode = with_default_lock(mode);
    isctx* ctx = new_context(name, mode & ~(ISM_OPENVARLEN | IsmScratch));
    try {
        is_enter(ctx, ISOP_ADMIN);
        if (!name || !*name) is_raise(ctx, ISE_BADARG);
        is_register(ctx);
        is_header_read(ctx);
        is_keydesc_load(ctx);
        if ((mode & ISM_OPENVARLEN) && ctx->maxLength != 0) ctx->mode |= ISM_VARLEN;
        ctx->slotSize = ctx->recordLength + 1 + ((ctx->mode & ISM_RECMASK) ? 4 : 0);
        if ((ctx->mode & ISM_VARLEN) || ctx->maxLength > 0) is_raise(ctx, ISE_BADARG);
        if (ctx->recordLength != 0)
            ctx->slot.assign(ctx->slotSize, 0);
        else if (ctx->mode & ISM_AUTOLOCK)
            is_raise(ctx, ISE_BADARG);
        if (ctx->state & IssPhysical) {
            ctx->curIndex = ctx->nindex();
            ctx->curRecord = ctx->recnum = 1;
        } else {
            ctx->curIndex = 0;
            if (ctx->nindex() > 0 && !is_tree_empty(ctx->indexes[0].get())) is_position(ctx, ISR_FIRST, nullptr);
        }
        ctx->state |= IssNextIsCurrent;
        ctx->curOp = 0;
    } catch (const IsRaised& raised) {
        is_error_detail = ctx->detail;
        is_ctx_free(ctx);
        is_error = raised.number;
        return -1;
    } catch (const std::bad_alloc&) {
        is_ctx_free(ctx);
        is_error = ISE_NOMEMORY;
        return -1;
    }
    is_record_number = ctx->recnum;
    is_record_length = ctx->reclenStatus;
    return ctx->tableEntry - 1;
}

int isrecordlength(int handle) {
    const isctx* ctx = is_lookup(handle);
    if (!ctx) {
        is_error = ISE_NOTOPEN;
        return -1;
    }
    return ctx->recordLength;
}

int isclose(int handle) {
    isctx* ctx = is_lookup(handle);
    if (!ctx) {
        is_error = ISE_NOTOPEN;
        return -1;
    }
    return is_admin_call([&] {
        is_enter(ctx, ISOP_ADMIN);
        if (ctx->recordLength != 0 && ctx->fd(IskData) >= 0) {
            try {
                is_rec_unlock_all(ctx);
            } catch (const IsRaised&) {
                // Best effort: the handle goes either way, and a range left locked goes
                // with the lock file's last close.
            }
        }
        // The last handle of the file completes what the journal still owes; a close that
        // cannot fails, and the handle goes all the same, its locks with it.
        int failed = 0;
        if (!is_shared_in_process(ctx)) {
            try {
                is_journal_checkpoint(ctx);
            } catch (const IsRaised& raised) {
                failed = raised.number;
                is_error_detail = ctx->detail;
            }
        }
        is_ctx_free(ctx);
        if (failed) {
            errno = failed;
            throw IsRaised{failed};
        }
        return 0;
    });
}

int iscloseall() {
    for (int handle = is_table_size() - 1; handle >= 0; --handle)
        if (is_lookup(handle)) isclose(handle);
    is_table_clear();
    return 0;
}

int iserase(const char* name) {
    return is_admin_call([&] {
        if (erase_leftovers(name)) return 0;
        isctx* ctx = admin_open(name);
        try {
            erase_parts(ctx, ctx->recordLength != 0);
        } catch (...) {
            is_ctx_free(ctx);
            throw;
        }
        is_ctx_free(ctx);
        return 0;
    });
}

int isrename(const char* oldName, const char* newName) {
    return is_admin_call([&] {
        isctx* ctx = admin_open(oldName);
        try {
            if (!newName || !*newName) is_raise(ctx, ISE_BADARG);
            is_file_rename(ctx, IskIndex, newName);
            if (ctx->recordLength != 0) is_file_rename(ctx, IskData, newName);
            // The new name had no files, so a journal under it is a stale one.
            std::string target = is_link_resolve(newName);
            is_journal_erase(ctx->base);
            is_journal_erase(target);
            // Both names' folders: a power cut must bring back neither the old name nor a
            // lost new one.
            for (const std::string& path : {target + ".idx", is_file_name(ctx, IskIndex)})
                if (!is_folder_sync(path)) is_raise(ctx, is_os_errno(errno), IskIndex + IsioErase);
        } catch (...) {
            is_ctx_free(ctx);
            throw;
        }
        is_ctx_free(ctx);
        return 0;
    });
}
