// A write operation's changes, waiting in memory until the operation commits them through
// the journal; reads during the operation see them laid over the files. One per physical
// file: operations run one at a time, and each begins by discarding what an earlier one
// left. The ranges are kept by file and offset, so that an operation that stages many
// (adding an index) pays a lookup per read and write, not a scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// One range an operation changes; its bytes wait at `at` in the staging's buffer.
struct isstaged {
    int kind;
    int64_t offset;
    uint32_t length;
    size_t at;
};

class isstaging {
public:
    using Ranges = std::map<std::pair<int, int64_t>, isstaged>;  // by (kind, offset); never overlapping

    void stage(int kind, const void* bytes, size_t length, int64_t offset);
    // Lays the staged bytes over a range read from the file; false when part of the range
    // is neither in the file (got bytes) nor staged.
    bool overlay(int kind, uint8_t* buffer, size_t length, int64_t offset, int64_t got) const;
    void discard();
    bool empty() const { return ranges_.empty(); }
    const Ranges& ranges() const { return ranges_; }
    const uint8_t* bytes(const isstaged& range) const { return bytes_.data() + range.at; }
    // The buffer the commit builds its record in, kept from one commit to the next.
    std::vector<uint8_t>& record() { return record_; }

private:
    Ranges ranges_;
    std::vector<uint8_t> bytes_;
    std::vector<uint8_t> record_;
};
