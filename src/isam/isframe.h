// The public call frames: handle lookup, status copies in and out, the error exit.
#pragma once

#include "isam/isops.h"

#include <new>

void is_publish(const isctx* ctx);

// A call on an open handle; op returns the call's result and raises on failure.
template <class Op>
int is_handle_call(int handle, Op&& op) {
    isctx* ctx = is_lookup(handle);
    if (!ctx) {
        is_error = ISE_NOTOPEN;
        return -1;
    }
    ctx->recnum = is_record_number;
    ctx->reclenStatus = is_record_length;
    int result = -1;
    try {
        result = op(ctx);
    } catch (const IsRaised&) {
        result = -1;
    } catch (const std::bad_alloc&) {
        ctx->curOp = 0;
        ctx->error = ISE_NOMEMORY;
        ctx->detail = 0;
        result = -1;
    }
    is_publish(ctx);
    return result;
}

// A call whose context is gone afterwards: the raised number becomes is_error.
template <class Op>
int is_admin_call(Op&& op) {
    try {
        return op();
    } catch (const IsRaised& raised) {
        is_error = raised.number;
    } catch (const std::bad_alloc&) {
        is_error = ISE_NOMEMORY;
    }
    return -1;
}
