// ISAM files with their journal: the open completes or replays what the journal holds (its
// ring of chained records from the checkpoint on, an older build's checkpoint and anchored
// change, a reorganisation's intent), then the file is read, changed through the journal,
// closed and read again. The input, integers little-endian:
//   1          flags: 0x01 power-loss durability on, 0x02 the first open exclusive
//   4 + n      the index file
//   4 + n      the data file
//   1 (+ ...)  the checkpoint block: 0 none, 1 as it stands (24 bytes), 2 made from a magic
//              (4), a counter (4) and a position (8), its check computed
//   1 (+ ...)  the progress block, the same
//   1 + 4 + n  the anchor record at offset 0: 0 none, 1 as it stands, 2 sealed (its total
//              and check set, seeded with 0)
//   then, to the input's end, ring records: 1 (1 as it stands, 2 sealed with its ring
//              position as the seed), 4 the ring position, 4 + n the record
// Sealed records and made blocks carry a right check, so that what follows it is reached.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "isam/isjournal_format.h"
#include "isam_fuzz_calls.h"

namespace {

constexpr uint8_t Durable = 0x01;
constexpr uint8_t Exclusive = 0x02;
constexpr uint8_t AsItStands = 1;
constexpr uint8_t Sealed = 2;

void Put(std::vector<uint8_t>& journal, int64_t at, const uint8_t* bytes, size_t length) {
    if (journal.size() < static_cast<size_t>(at) + length) journal.resize(static_cast<size_t>(at) + length);
    std::copy(bytes, bytes + length, journal.begin() + at);
}

void PutBe(uint8_t* p, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, value >>= 8) p[i] = static_cast<uint8_t>(value);
}

void Block(orv_fuzz::InputReader& input, std::vector<uint8_t>& journal, int64_t at) {
    const uint8_t mode = input.Byte();
    if (mode == AsItStands) {
        const std::string_view bytes = input.Take(IsBlockSize);
        Put(journal, at, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    } else if (mode == Sealed) {
        const std::string magic(input.Take(4));
        const uint32_t counter = input.U32();
        const uint64_t low = input.U32(), high = input.U32();
        const auto block = is_jblock_make((magic + std::string(4, '\0')).c_str(), counter,
                                          static_cast<int64_t>((high << 32 | low) & (~0ull >> 2)));
        Put(journal, at, block.data(), block.size());
    }
}

// A record of the input: as it stands, or with its total and check set.
std::vector<uint8_t> Record(orv_fuzz::InputReader& input, uint8_t mode, uint64_t seed) {
    const std::string_view bytes = input.Take(input.U32());
    std::vector<uint8_t> record(bytes.begin(), bytes.end());
    if (mode != Sealed) return record;
    if (record.size() < static_cast<size_t>(IsRecordHead)) record.resize(IsRecordHead);
    PutBe(record.data() + IsRecordTotalAt, record.size() + IsRecordCheck, 4);
    const uint64_t check =
        is_jcheck_of(record.data() + IsRecordTotalAt, record.size() - static_cast<size_t>(IsRecordTotalAt), seed);
    record.resize(record.size() + IsRecordCheck);
    PutBe(record.data() + record.size() - IsRecordCheck, check, IsRecordCheck);
    return record;
}

std::vector<uint8_t> Journal(orv_fuzz::InputReader& input) {
    std::vector<uint8_t> journal;
    Block(input, journal, IsCheckpointAt);
    Block(input, journal, IsProgressAt);
    if (const uint8_t mode = input.Byte()) {
        const std::vector<uint8_t> anchor = Record(input, mode, 0);
        Put(journal, IsAnchorAt, anchor.data(), anchor.size());
    }
    while (input.Left() > 0) {
        const uint8_t mode = input.Byte();
        const uint32_t position = input.U32();
        const std::vector<uint8_t> record = Record(input, mode, position);
        Put(journal, is_ring_offset(position), record.data(), record.size());
    }
    return journal;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv_fuzz::InputReader input(data, size);
    const uint8_t flags = input.Byte();
    const std::string_view index = input.Take(input.U32());
    const std::string_view records = input.Take(input.U32());
    const std::vector<uint8_t> journal = Journal(input);
    orv_fuzz::Remove("ISAM");
    orv_fuzz::WriteFile("ISAM/FUZZ.idx", index);
    orv_fuzz::WriteFile("ISAM/FUZZ.dat", records);
    orv_fuzz::WriteFile("ISAM/FUZZ.lck", std::string_view("\0\0\0\4", 4));
    orv_fuzz::WriteFile("ISAM/FUZZ.jnl", journal.data(), journal.size());
    // The setting is read at each open.
    if (flags & Durable)
        unsetenv("ORV_ISAM_SYNC");
    else
        setenv("ORV_ISAM_SYNC", "0", 1);

    const int mode = ISM_INOUT | ((flags & Exclusive) ? ISM_EXCLUSIVE : ISM_MANLOCK);
    orv_fuzz::IsamOpenReadAndChange("ISAM\\FUZZ", mode, size > 0 ? data[size - 1] : 0);
    return 0;
}
