// Copying a file's structure and its records, and clustering a file in an index's order.
#include "isam/isframe.h"

#include "platform/runtime/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char TempPrefix[] = "ist";

// What the header holds beyond the structure, carried over to a copy.
struct KeptHeader {
    int32_t uniqueId = 1;
    uint8_t userArea[IsUserAreaSize] = {};
    bool appendOnly = false;
    bool physical = false;
};

uint8_t* user_area(isctx* ctx) { return ctx->header.data() + ctx->nodeSize - IshUserAreaFromEnd; }

bool read_kept(isctx* ctx, KeptHeader& kept) {
    try {
        is_enter(ctx, ISOP_CONTROL);
        is_op_lock_read(ctx);
        is_refresh(ctx);
        kept.uniqueId = ctx->uniqueId;
        std::memcpy(kept.userArea, user_area(ctx), IsUserAreaSize);
        kept.appendOnly = ctx->state & IssAppendOnly;
        kept.physical = ctx->state & IssPhysical;
        is_op_unlock(ctx);
        ctx->curOp = 0;
        return true;
    } catch (const IsRaised& raised) {
        is_error = raised.number;
        return false;
    }
}

int write_kept(int handle, const KeptHeader& kept) {
    return is_handle_call(handle, [&](isctx* ctx) {
        is_enter(ctx, ISOP_WRITE);
        is_op_lock_write(ctx);
        is_refresh(ctx);
        // Without its parts-less descriptor a copy would open in index order.
        if (kept.physical && !(ctx->state & IssPhysical)) is_keydesc_append(ctx, iskeyspec{});
        ctx->uniqueId = kept.uniqueId;
        std::memcpy(user_area(ctx), kept.userArea, IsUserAreaSize);
        if (kept.appendOnly)
            ctx->state |= IssAppendOnly;
        else
            ctx->state &= ~IssAppendOnly;
        is_free_flush(ctx);
        is_header_write(ctx);
        ctx->curOp = 0;
        is_op_unlock(ctx);
        return 0;
    });
}

// The new handle, or -1 with is_error set; a failed copy leaves no file behind. A scratch
// copy is written without the journal.
int copy_struct(isctx* ctx, const char* newName, bool scratch) {
    if (!newName || !*newName) {
        is_error = ISE_BADARG;
        return -1;
    }
    KeptHeader kept;
    if (!read_kept(ctx, kept)) return -1;
    // The copy is written to whatever the source allows; a handle without locks reads only.
    int lockBits = ctx->mode & (ISM_AUTOLOCK | ISM_MANLOCK | ISM_EXCLUSIVE);
    int mode = (ctx->mode & (ISM_VARLEN | ISM_RECMASK)) | ISM_INOUT | (lockBits ? lockBits : ISM_MANLOCK);
    iskeyspec first{};
    if (ctx->nindex() > 0) first = ctx->indexes[0]->desc;
    int copy = scratch               ? is_build_scratch(newName, ctx->recordLength, ctx->maxLength, &first, mode)
               : (mode & ISM_VARLEN) ? isbuildvar(newName, ctx->recordLength, ctx->maxLength, &first, mode)
                                     : isbuild(newName, ctx->recordLength, &first, mode);
    if (copy < 0) return -1;
    bool ok = true;
    for (int i = 1; i < ctx->nindex() && ok; ++i) ok = isaddindex(copy, &ctx->indexes[i]->desc) == 0;
    if (ok) ok = write_kept(copy, kept) == 0;
    if (ok) return copy;
    int error = is_error;
    isclose(copy);
    // The lock file stays, as after any erase: a build of the name may have it open.
    iserase(newName);
    is_error = error;
    return -1;
}

bool in_index(const isctx* ctx, int i) { return !(ctx->mode & ISM_RECMASK) || !(ctx->recMask & (1u << i)); }

// One record into the target, written through: a later failure keeps it.
void copy_one(isctx* target, const uint8_t* record) {
    int32_t n = is_free_alloc(target, 2);
    uint8_t key[IsMaxKey];
    for (int i = 0; i < target->nindex(); ++i) {
        if (!in_index(target, i)) continue;
        isindex* ix = target->indexes[i].get();
        is_key_build(ix, key, record);
        if (!is_key_null(ix, key)) is_key_insert(target, ix, key, n);
    }
    is_slot_write(target, record, n);
    is_path_flush(target, target->nindex());
    is_free_flush(target);
    is_header_write(target);
}

bool source_step(isctx* source, int mode) {
    if (!source->physicalOrder()) {
        isindex* ix = source->indexes[source->curIndex].get();
        ix->compareLength = ix->keylen;
    }
    return is_position(source, mode, nullptr);
}

void end_op(isctx* ctx) {
    ctx->curOp = 0;
    is_op_unlock(ctx);
}

// 0, or -1 with is_error set; the status of the handle that failed is published.
int copy_records(isctx* target, isctx* source, const iskeyspec* key) {
    isctx* acting = source;
    try {
        is_enter(source, ISOP_READ);
        acting = target;
        is_enter(target, ISOP_WRITE);
        // A file copied into itself would read its own new records without end.
        if (target->phys == source->phys) is_raise(target, ISE_BADARG);
        if (source->recordLength == 0 || target->recordLength != source->recordLength) is_raise(target, ISE_BADARG);
        acting = source;
        is_op_lock_read(source);
        is_refresh(source);
        acting = target;
        is_op_lock_write(target);
        is_refresh(target);
        acting = source;
        if (key) {
            int found = is_keydesc_find(source, *key);
            if (found < 0) is_raise(source, ISE_BADKEY);
            source->curIndex = found;
        }
        std::vector<uint8_t> record(source->recordLength);
        for (bool more = source_step(source, ISR_FIRST); more; more = source_step(source, ISR_NEXT)) {
            if (source->physicalOrder())
                std::memcpy(record.data(), source->slot.data(), source->recordLength);
            else
                is_slot_read(source, record.data(), source->recnum);
            if (source->mode & ISM_RECMASK) target->recMask = is_slot_mask(source);
            acting = target;
            copy_one(target, record.data());
            acting = source;
        }
        acting = target;
        end_op(target);
        acting = source;
        end_op(source);
    } catch (const IsRaised& raised) {
        // The raise has cleaned up the handle it ended; the other one lets go here.
        isctx* other = acting == source ? target : source;
        try {
            if (other->curOp != 0) end_op(other);
        } catch (const IsRaised&) {
            // The call already fails with the first error; this one must not replace it.
        }
        other->curOp = 0;
        if (acting->error == 0) acting->error = raised.number;
        is_publish(acting);
        return -1;
    } catch (const std::bad_alloc&) {
        for (isctx* ctx : {source, target}) {
            try {
                end_op(ctx);
            } catch (const IsRaised&) {
                // The call fails for want of memory whatever the clean-up meets.
            }
        }
        is_error = ISE_NOMEMORY;
        return -1;
    }
    is_publish(target);
    return 0;
}

// Whatever a reorganisation under this temporary name left.
void remove_temp(const std::string& temp) {
    for (const char* ext : {".idx", ".dat", ".lck", ".jnl"}) {
        is_step();
        rt::FileDelete(temp + ext);
    }
}

// The clustered files take the old names by rename, data first. The swap is announced in
// the journal first: a process killed between the two renames leaves an intent that the
// next open completes. The intent stays until the folder is synced, so that renames a
// power cut took back are made again by the next open.
bool put_in_place(const std::string& temp, const std::string& base) {
    if (!is_journal_intent(base, IsJournalSwapping, temp)) {
        is_error = is_os_errno(errno);
        remove_temp(temp);
        is_journal_intent(base, IsJournalDone, temp);
        return false;
    }
    for (const char* ext : {".dat", ".idx"}) {
        is_step();
        errno = 0;
        if (!rt::FileReplace(temp + ext, base + ext)) {
            // The intent stays: the next open finishes the swap or finds the old pair whole.
            is_error = is_os_errno(errno);
            return false;
        }
    }
    remove_temp(temp);
    if (!is_folder_sync(base + ".idx")) {
        is_error = is_os_errno(errno);
        return false;
    }
    is_journal_intent(base, IsJournalDone, temp);
    return true;
}

// A call that made a new handle reports that handle's status and leaves is_error as it was.
void publish_new(int handle, int earlier) {
    isctx* made = is_lookup(handle);
    is_record_number = made->recnum;
    is_record_length = made->reclenStatus;
    is_error = earlier;
}

void cluster_error(isctx* ctx, int number) {
    ctx->error = number;
    ctx->detail = 0;
    is_error = number;
}

// The handle's folder, as its files are found through a link.
std::string temp_folder(const std::string& base) {
    size_t cut = base.size() > 1 ? base.find_last_of("/\\:") : std::string::npos;
    return cut == std::string::npos || cut == 0 ? "" : base.substr(0, cut + 1);
}

}  // namespace

std::string is_temp_name(const std::string& base) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%05ld", TempPrefix, static_cast<long>(rt::ProcessId()));
    return temp_folder(base) + name;
}

bool is_temp_name_of(const std::string& base, const std::string& temp) {
    const std::string folder = temp_folder(base);
    const size_t prefix = folder.size() + sizeof TempPrefix - 1;
    return temp.size() > prefix && temp.size() <= prefix + 20 && temp.compare(0, folder.size(), folder) == 0 &&
           temp.compare(folder.size(), sizeof TempPrefix - 1, TempPrefix) == 0 &&
           std::all_of(temp.begin() + static_cast<std::ptrdiff_t>(prefix), temp.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

int iscopystruct(int handle, const char* newName) {
    isctx* ctx = is_lookup(handle);
    if (!ctx) {
        is_error = ISE_NOTOPEN;
        return -1;
    }
    int earlier = is_error;
    int copy = copy_struct(ctx, newName, false);
    if (copy < 0) return -1;
    publish_new(copy, earlier);
    return copy;
}

int iscopyrecords(int target, int source, const iskeyspec* key) {
    isctx* to = is_lookup(target);
    isctx* from = is_lookup(source);
    if (!to || !from) {
        is_error = ISE_NOTOPEN;
        return -1;
    }
    return copy_records(to, from, key);
}

int iscluster(int handle, const iskeyspec* key) {
    isctx* ctx = is_lookup(handle);
    if (!ctx) {
        is_error = ISE_NOTOPEN;
        return -1;
    }
    if (ctx->recordLength == 0) {
        cluster_error(ctx, ISE_BADARG);
        return -1;
    }
    if (!(ctx->mode & ISM_EXCLUSIVE)) {
        cluster_error(ctx, ISE_NOTEXCL);
        return -1;
    }
    int earlier = is_error;
    std::string name = ctx->name, base = ctx->base;
    int mode = ctx->mode;
    std::string temp = is_temp_name(base);
    // A killed reorganisation's files are removed by the next open of this name.
    if (!is_journal_intent(base, IsJournalBuilding, temp)) {
        cluster_error(ctx, is_os_errno(errno));
        return -1;
    }
    auto give_up = [&](int copy) {
        int error = is_error;
        if (copy >= 0) isclose(copy);
        remove_temp(temp);
        is_journal_intent(base, IsJournalDone, temp);
        is_error = error;
        return -1;
    };
    int copy = copy_struct(ctx, temp.c_str(), true);
    if (copy < 0) return give_up(-1);
    if (copy_records(is_lookup(copy), ctx, key) < 0) return give_up(copy);
    isclose(copy);
    isclose(handle);
    if (!put_in_place(temp, base)) return -1;
    int reopened = isopen(name.c_str(), mode);
    if (reopened >= 0) publish_new(reopened, earlier);
    return reopened;
}
