// Files with more than one index for tests: further descriptors are appended to the chain
// of a freshly built file, as a build appends its first one.
#pragma once

#include "isam/isops.h"

#include <string>
#include <vector>

namespace isamtest {

// Builds the file with the first key, appends the others, and closes it; true on success.
inline bool BuildWithIndexes(const std::string& path, int recordLength, const std::vector<iskeyspec>& keys) {
    int h = isbuild(path.c_str(), recordLength, &keys[0], ISM_INOUT);
    if (h < 0) return false;
    isctx* ctx = is_lookup(h);
    try {
        ctx->curOp = ISOP_ADMIN;
        for (size_t i = 1; i < keys.size(); ++i) is_keydesc_append(ctx, keys[i]);
        is_header_write(ctx);
        ctx->curOp = 0;
    } catch (const IsRaised&) {
        isclose(h);
        return false;
    }
    return isclose(h) == 0;
}

}  // namespace isamtest
