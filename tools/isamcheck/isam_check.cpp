/*
 * Audits one ISAM file by walking its structures through the engine's own node and slot readers
 * and comparing what they hold. IsamCheckFile opens the file, locks it and hands the context to a
 * Checker, which throws at the first fault; the catch blocks turn that into a verdict. The walks
 * share owner_, where a node may be claimed once, and they leave index entries and free record
 * numbers behind for check_records. So check_records has to run last, and the search for unclaimed
 * nodes only after the chain, the trees and both free lists.
 */
#include "tools/isamcheck/isam_check.h"

#include "isam/isentries.h"
#include "isam/isops.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace {

struct Failure {
    std::string text;
};

// Takes at most two numbers, as long, so every format uses %ld whatever integer type the caller
// has. Throwing ends the whole check, so later steps may rely on what earlier ones verified.
[[noreturn]] void fail(const char* format, long a = 0, long b = 0) {
    char text[200];
    std::snprintf(text, sizeof text, format, a, b);
    throw Failure{text};
}

struct LeafEntry {
    std::vector<uint8_t> key;
    uint32_t serial;
    uint32_t ptr;
};

class Checker {
public:
    // One slot per node number. Numbers start at 1, hence the extra slot, and slot 0 stays unused.
    explicit Checker(isctx* ctx) : ctx_(ctx), owner_(ctx->freeLists[0].last + 1, 0) {}

    std::string run() {
        int32_t lastNode = ctx_->freeLists[0].last;
        if (lastNode < 1) fail("last index node %ld", lastNode);
        // Node 1 is claimed up front, so a chain, tree or free list that leads to it fails as used
        // twice.
        mark(1, 'h');
        walk_chain();
        for (int i = 0; i < ctx_->nindex(); ++i) walk_index(i);
        walk_free(1);
        walk_free(2);
        if (is_free_count(ctx_, 1) != freeNodeNumbers_) fail("free-list count %ld differs", freeNodeNumbers_);
        // Reached only when no node was claimed twice, so a zero left here means a node that no
        // structure leads to.
        for (int32_t n = 2; n <= lastNode; ++n)
            if (!owner_[n]) fail("node %ld belongs to nothing", n);
        long records = check_records();
        char text[160];
        std::snprintf(text, sizeof text, "%ld records, %ld index nodes, %d indexes", records,
                      static_cast<long>(lastNode), ctx_->nindex());
        return text;
    }

private:
    // Callers mark a node before they read it. This keeps wild numbers away from the reader and
    // also ends loops: a chain 5, 8, 5 fails at the second 5 instead of running for ever.
    void mark(int32_t node, char what) {
        if (node < 1 || node >= static_cast<int32_t>(owner_.size())) fail("node %ld out of range", node);
        if (owner_[node]) fail("node %ld used twice", node);
        owner_[node] = what;
    }

    void read(int32_t node, std::vector<uint8_t>& bytes) {
        bytes.resize(ctx_->nodeSize);
        is_node_get(ctx_, bytes.data(), node);
    }

    void walk_chain() {
        std::vector<uint8_t> bytes;
        for (int32_t node = ctx_->chainHead; node != 0;) {
            mark(node, 'c');
            read(node, bytes);
            node = static_cast<int32_t>(is_get_be32(bytes.data() + 2));
        }
    }

    // Appends the subtree's leaf entries in order.
    void walk_node(isindex* ix, int32_t node, int level, std::vector<LeafEntry>& leaves) {
        // The root comes with level -1, which accepts any level and an empty node. Children come
        // with the exact level expected, one less than their parent's, so the recursion ends at
        // level 0 and all leaves lie at the same depth.
        mark(node, 't');
        isnodebuf nb;
        std::vector<uint8_t> bytes;
        read(node, bytes);
        // nb only points into bytes, so the buffer must live as long as nb is used. Each recursion
        // has its own, which keeps the parent's node intact.
        nb.bytes = bytes.data();
        nb.number = node;
        is_node_validate(ctx_, ix, &nb);
        if (level >= 0 && nb.level != level) fail("node %ld has level %ld", node, nb.level);
        if (level >= 0 && nb.used <= 2) fail("node %ld is an empty non-root node", node);
        isentrylist list;
        is_entries_decode(ctx_, ix, &nb, list);
        // Equal neighbours pass here; walk_index applies the strict rule to the leaf entries.
        for (size_t i = 1; i < list.size(); ++i)
            if (compare(ix, list.key(i - 1), list.serials[i - 1], list.key(i), list.serials[i]) > 0)
                fail("node %ld out of order at entry %ld", node, static_cast<long>(i));
        if (nb.level == 0) {
            for (size_t i = 0; i < list.size(); ++i)
                leaves.push_back(
                    {std::vector<uint8_t>(list.key(i), list.key(i) + ix->keylen), list.serials[i], list.ptrs[i]});
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            size_t before = leaves.size();
            walk_node(ix, static_cast<int32_t>(list.ptrs[i]), nb.level - 1, leaves);
            // The last entry's key is not held against its subtree; the others are upper bounds
            // that the subtree's highest leaf entry may equal but not exceed.
            if (i + 1 == list.size()) continue;
            const LeafEntry& top = leaves.back();
            if (leaves.size() > before && compare(ix, top.key.data(), top.serial, list.key(i), list.serials[i]) > 0)
                fail("separator %ld of node %ld is below its subtree", static_cast<long>(i), node);
        }
    }

    int compare(isindex* ix, const uint8_t* a, uint32_t sa, const uint8_t* b, uint32_t sb) {
        int c = is_key_compare_len(ix, a, b, ix->keylen);
        // Where the index stores serials they break ties: key A with serial 2 sorts after key A
        // with serial 1. With a serialWidth of 0 equal keys compare equal, which walk_index
        // reports as a fault.
        if (c != 0 || ix->serialWidth == 0) return c;
        return sa < sb ? -1 : sa > sb ? 1 : 0;
    }

    void walk_index(int i) {
        isindex* ix = ctx_->indexes[i].get();
        std::vector<LeafEntry> leaves;
        walk_node(ix, ix->desc.root, -1, leaves);
        for (size_t k = 1; k < leaves.size(); ++k) {
            int c = compare(ix, leaves[k - 1].key.data(), leaves[k - 1].serial, leaves[k].key.data(), leaves[k].serial);
            if (c >= 0) fail("index %ld out of order at leaf entry %ld", i, static_cast<long>(k));
        }
        // Pushed in index order, so entries_[i] belongs to index i, as check_records expects.
        entries_.push_back(std::move(leaves));
    }

    // Both lists share one node layout: bytes in use at offset 0, next node at offset 2, then
    // four-byte numbers from offset 6. With 14 bytes in use there are two numbers, at 6 and 10.
    // List 1 holds node numbers, which are claimed like any other node; list 2 holds record
    // numbers, which are kept for check_records.
    void walk_free(int list) {
        std::vector<uint8_t> bytes;
        int32_t node = ctx_->freeLists[list - 1].head;
        while (node != 0) {
            mark(node, list == 1 ? 'f' : 'd');
            read(node, bytes);
            int used = static_cast<int>(is_get_be16(bytes.data()));
            if (bytes[ctx_->nodeSize - 3] != 0xFF || bytes[ctx_->nodeSize - 2] != 0x7F || used < 6 ||
                used > ctx_->nodeSize - 4 || (used - 6) % 4)
                fail("free-list node %ld is malformed", node);
            if (list == 2 && used == 6) fail("data free-list node %ld holds no numbers", node);
            for (int pos = 6; pos < used; pos += 4) {
                int32_t n = static_cast<int32_t>(is_get_be32(bytes.data() + pos));
                if (list == 1) {
                    mark(n, 'f');
                    ++freeNodeNumbers_;
                } else if (!freeRecords_.insert(n).second || n < 1 || n > ctx_->freeLists[1].last)
                    fail("free record number %ld repeated or out of range", n);
            }
            node = static_cast<int32_t>(is_get_be32(bytes.data() + 2));
        }
    }

    long check_records() {
        // Without a record length there are no slots to compare with, so the count comes from the
        // first index, or is 0 when there is none.
        if (ctx_->recordLength == 0) return entries_.empty() ? 0 : static_cast<long>(entries_[0].size());
        std::vector<std::multimap<std::vector<uint8_t>, uint32_t>> expected(ctx_->nindex());
        long live = 0;
        uint8_t key[IsMaxKey];
        for (int32_t n = 1; n <= ctx_->freeLists[1].last; ++n) {
            is_slot_read(ctx_, nullptr, n);
            if (!is_slot_live(ctx_)) {
                // The state byte follows the record's bytes in the slot, and a slot that is not
                // live must have 0 there.
                if (ctx_->slot[ctx_->recordLength] != 0)
                    fail("slot %ld has state %ld", n, ctx_->slot[ctx_->recordLength]);
                continue;
            }
            if (freeRecords_.count(n)) fail("live record %ld is on the free list", n);
            ++live;
            uint32_t mask = is_slot_mask(ctx_);
            for (int i = 0; i < ctx_->nindex(); ++i) {
                // A set bit i keeps the record out of index i, but only in files opened with
                // ISM_RECMASK in their mode. Null keys are left out below in the same way, so an
                // entry for either counts as a mismatch.
                if ((ctx_->mode & ISM_RECMASK) && (mask & (1u << i))) continue;
                isindex* ix = ctx_->indexes[i].get();
                is_key_build(ix, key, ctx_->slot.data());
                if (is_key_null(ix, key)) continue;
                expected[i].emplace(std::vector<uint8_t>(key, key + ix->keylen), static_cast<uint32_t>(n));
            }
        }
        for (int i = 0; i < ctx_->nindex(); ++i) {
            std::multimap<std::vector<uint8_t>, uint32_t> have;
            for (const LeafEntry& e : entries_[i]) have.emplace(e.key, e.ptr);
            // A multimap keeps equal keys in order of insertion, which differs between the two
            // sides, so sets of pairs are compared instead. Sets swallow repeats, hence the size
            // test as well: entries (A,1), (A,1), (B,2) against records (A,1), (B,2) give equal
            // sets but sizes 3 and 2.
            auto sorted = [](const std::multimap<std::vector<uint8_t>, uint32_t>& m) {
                std::set<std::pair<std::vector<uint8_t>, uint32_t>> s(m.begin(), m.end());
                return s;
            };
            if (have.size() != expected[i].size() || sorted(have) != sorted(expected[i]))
                fail("index %ld holds %ld entries that do not match the records", i, static_cast<long>(have.size()));
        }
        return live;
    }

    isctx* ctx_;
    std::vector<char> owner_;
    std::vector<std::vector<LeafEntry>> entries_;
    std::set<int32_t> freeRecords_;
    long freeNodeNumbers_ = 0;
};

}  // namespace

IsamCheckResult IsamCheckFile(const std::string& name) {
    IsamCheckResult result;
    int handle = isopen(name.c_str(), ISM_INPUT | ISM_MANLOCK);
    if (handle < 0) {
        result.verdict = "FAIL " + name + ": cannot open (error " + std::to_string(is_error) + ")";
        return result;
    }
    isctx* ctx = is_lookup(handle);
    try {
        // The operation is set and the lock taken before the refresh, so the walk sees one state
        // of the file throughout.
        ctx->curOp = ISOP_READ;
        is_op_lock_read(ctx);
        is_refresh(ctx);
        std::string summary = Checker(ctx).run();
        is_op_unlock(ctx);
        ctx->curOp = 0;
        // Set only after the unlock, so an engine error raised there still gives a FAIL verdict.
        result.sound = true;
        result.verdict = "OK " + name + ": " + summary;
    } catch (const Failure& failure) {
        result.verdict = "FAIL " + name + ": " + failure.text;
    } catch (const IsRaised& raised) {
        result.verdict = "FAIL " + name + ": engine error " + std::to_string(raised.number);
    }
    // A throw skips the unlock above, so it is repeated here for every path, and an error from it
    // does not replace the verdict.
    try {
        is_op_unlock(ctx);
    } catch (const IsRaised&) {}
    ctx->curOp = 0;
    isclose(handle);
    return result;
}
