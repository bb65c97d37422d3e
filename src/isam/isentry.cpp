// Status variables, error texts, the entry check, the raise and the report hook.
#include "isam/isframe.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

int32_t is_record_number = 0;
int32_t is_record_length = 0;
int32_t is_error = 0;
int32_t is_error_detail = 0;

namespace {

IsReportHook reportHook = nullptr;

const char* const ErrorTexts[] = {
    "illegal duplicate",
    "file not open",
    "illegal argument",
    "illegal key description",
    "out of isam file handles",
    "isam file is corrupt",
    "can't get exclusive access",
    "record is locked",
    "index already defined",
    "illegal primary key operation",
    "start or end file reached",
    "record not found",
    "no current record",
    "file is locked",
    "file name is too long",
    "can't create lock file",
    "can't allocate memory",
    "bad custom collating",
    "error reading log file",
    "log file is corrupt",
    "unable to open log",
    "unable to write log",
    "transaction not found",
    "out of shared memory",
    "no current transaction",
    "no NFS",
    "bad row ID",
    "no primary key",
    "logging not allowed",
    "too many users",
    "no DBS",
    "no free",
    "varlen record too big",
    "existing audit trail",
    "out of room in lock table",
};
static_assert(sizeof(ErrorTexts) / sizeof(ErrorTexts[0]) == ISE_LAST - ISE_FIRST + 1);

}  // namespace

const char* IsamErrorTexts(int number) {
    if (number < ISE_FIRST || number > ISE_LAST) return "";
    return ErrorTexts[number - ISE_FIRST];
}

void is_report(const char* format, ...) {
    if (!reportHook) return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    reportHook(text);
}

IsReportHook issethook(IsReportHook hook) {
    reportHook = hook;
    return hook;
}

int is_os_errno(int err) {
    // Only the classic system error numbers 1 to 42 go out as they are: callers show and
    // compare them, and a larger one could read as an ISAM number (from 100) or mean nothing
    // to them. Every other value becomes EIO.
    if (err <= 0 || err > 42) return EIO;
    return err;
}

void is_enter(isctx* ctx, int opClass) {
    if (opClass != ISOP_ADMIN || ctx->tableEntry != 0) {
        if (!is_registered(ctx)) {
            errno = ISE_CORRUPT;
            throw IsRaised{ISE_CORRUPT};
        }
    }
    int access = ctx->mode & ISM_ACCESS;
    if ((opClass == ISOP_READ && access == ISM_OUTPUT) || (opClass == ISOP_WRITE && access == ISM_INPUT)) {
        ctx->error = ISE_BADARG;
        ctx->detail = 0;
        throw IsRaised{ISE_BADARG};
    }
    ctx->error = 0;
    ctx->detail = 0;
    ctx->curOp = opClass;
    is_journal_discard(ctx);
}

void is_raise(isctx* ctx, int number, int detail) {
    if (ctx) {
        int interrupted = ctx->curOp;
        if (interrupted == 0) is_report("isam crash [%d/%x]", ctx->error, ctx->detail);
        ctx->curOp = 0;
        ctx->error = number;
        ctx->detail = detail;
        if (!ctx->raising) {
            // Clean-up may raise again (a node that cannot be re-read); that must not
            // replace the error that ended the call.
            ctx->raising = true;
            try {
                if (interrupted == ISOP_WRITE) {
                    // Staged nodes may sit in the cache marked clean; a half-applied
                    // change leaves every cached node in doubt.
                    int reason = !is_journal_staged(ctx) && !(ctx->phys && ctx->phys->journal.unfinished()) ? ISOP_WRITE
                                                                                                            : ISOP_READ;
                    is_journal_discard(ctx);
                    is_free_drop(ctx, reason);
                    if (ctx->fd(IskIndex) >= 0 && !ctx->header.empty()) {
                        // Until it is read back, the header in memory may hold the dropped
                        // change. A doubt left by a refresh that failed stays: the counter
                        // read back does not vouch for the nodes cached before it.
                        bool doubted = ctx->viewInDoubt;
                        ctx->viewInDoubt = true;
                        is_header_read(ctx);
                        ctx->viewInDoubt = doubted;
                    }
                    is_path_drop(ctx, reason);
                }
            } catch (const IsRaised&) {
                // Best effort: the error that ended the call stands (see above).
            }
            // The lock goes even when the clean-up failed: the doubt makes the next call
            // refresh in full, and meanwhile nobody waits on a call that has ended.
            try {
                is_op_unlock(ctx);
            } catch (const IsRaised&) {
                // As above.
            }
            ctx->raising = false;
            ctx->curOp = 0;
            ctx->error = number;
            ctx->detail = detail;
        }
    }
    errno = number;
    throw IsRaised{number};
}

void is_fatal(isctx* ctx, const char* module, int check) {
    is_report("fatal isam error %s(%d)", module, check);
    is_raise(ctx, ISE_CORRUPT);
}

void is_publish(const isctx* ctx) {
    is_record_number = ctx->recnum;
    is_record_length = ctx->reclenStatus;
    is_error = ctx->error;
    is_error_detail = ctx->detail;
}

int isflush(int handle) { return handle >= 0 ? 0 : -1; }

int32_t* isrecnumref(int handle) {
    isctx* ctx = is_lookup(handle);
    return ctx ? &ctx->recnum : &is_record_number;
}
int32_t* isreclenref(int handle) {
    isctx* ctx = is_lookup(handle);
    return ctx ? &ctx->reclenStatus : &is_record_length;
}
int32_t* iserrorref(int handle) {
    isctx* ctx = is_lookup(handle);
    return ctx ? &ctx->error : &is_error;
}
int32_t* isdetailref(int handle) {
    isctx* ctx = is_lookup(handle);
    return ctx ? &ctx->detail : &is_error_detail;
}

int issetfilter(int handle, IsFilter filter) {
    return is_handle_call(handle, [&](isctx* ctx) {
        ctx->filter = std::move(filter);
        return 0;
    });
}
