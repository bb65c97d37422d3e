// The journal's stored format, shared by its units: records, the blocks that say where the
// ring stands, and where a record goes in the ring. The layout is written down at the top
// of isjournal_format.cpp.
#pragma once

#include "isam/isops.h"

#include <optional>
#include <vector>

constexpr int64_t IsCheckpointAt = 4096;
constexpr int64_t IsProgressAt = 8192;
constexpr int64_t IsRingAt = 12288;
constexpr int64_t IsRingBytes = 512 * 1024;
constexpr int IsRecordHead = 24;
constexpr int IsRecordStateAt = 4;
constexpr int IsRecordBeforeAt = 12;
constexpr int IsRecordAfterAt = 16;
constexpr int IsRecordCheck = 8;
constexpr uint8_t IsRingState = 4;
constexpr uint8_t IsOldChangeState = 1;
constexpr int IsNameEntry = 0;

struct isjentry {
    int kind;
    int64_t offset;
    uint32_t length;
    const uint8_t* bytes;
};

// A whole ring record as read back.
struct isjrecord {
    int64_t position = 0;
    uint32_t before = 0;
    uint32_t after = 0;
    std::vector<uint8_t> bytes;

    int64_t end() const { return position + static_cast<int64_t>(bytes.size()); }
};

// What a checkpoint or progress block says: the files are at counter and the next record
// goes to position. A checkpoint of an older build names no counter.
struct isjplace {
    std::optional<uint32_t> counter;
    int64_t position = 0;
};

void is_jrec_start(std::vector<uint8_t>& record, uint8_t state, uint32_t before, uint32_t after);
void is_jrec_add(std::vector<uint8_t>& record, int kind, int64_t offset, const uint8_t* bytes, uint32_t length);
// Closes the record with its count and its check, seeded with its ring position.
void is_jrec_end(std::vector<uint8_t>& record, uint32_t count, uint64_t seed);
// The record's entries, or false when it is not a whole record for that seed.
bool is_jrec_parse(const std::vector<uint8_t>& record, std::vector<isjentry>& entries, uint64_t seed);
uint32_t is_jrec_total(const uint8_t* head);

// Where a record of size bytes goes when the ring's next position is tail.
int64_t is_ring_place(int64_t tail, size_t size);
int64_t is_ring_offset(int64_t position);

// Reads of the journal: from the ring's view where it covers them, else from the file. A
// failing read is the call's I/O error; a short one is no record. Without a context
// (settling names before an open) a failing read is no record either.
struct isjreader {
    isctx* ctx;
    int fd;
    const rt::FileView* view;

    int64_t read(void* buffer, size_t length, int64_t at) const;
    int64_t size() const;
};

// The whole record that comes after tail: at tail where it fits the lap, else at the next
// lap's start; with a counter, only one that chains from it.
std::optional<isjrecord> is_ring_next(const isjreader& in, int64_t tail, std::optional<uint32_t> counter);

bool is_jblock_write(int fd, int64_t at, const char* magic, uint32_t word, int64_t position);
// The checkpoint as this build or an older one wrote it; empty when there is none.
std::optional<isjplace> is_jcheckpoint_read(const isjreader& in);
bool is_jcheckpoint_write(int fd, uint32_t counter, int64_t position);
std::optional<isjplace> is_jprogress_read(const isjreader& in);
bool is_jprogress_write(int fd, uint32_t counter, int64_t position);

// Reads the anchor record at offset 0 when it is unfinished: empty when the journal is
// finished, one byte (which no parse accepts) when it cannot be whole.
std::vector<uint8_t> is_janchor_read(const isjreader& in);
bool is_janchor_done(int fd);

bool is_jwrite(int fd, const uint8_t* bytes, size_t length, int64_t offset);
bool is_jsync(int fd);
