// ISAM files: an index and a data file (the input is the index file's length in four bytes,
// little-endian, then the index file, then the data file) opened, read along each index and
// in physical order, then written, rewritten and deleted in, closed and read again.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "isam/isam.h"

namespace {

constexpr int ReadLimit = 256;
constexpr size_t RecordRoom = 64 * 1024;

// Reads along the selected order, forwards then backwards; the last record read stays in
// the record.
void ReadAlong(int handle, std::vector<uint8_t>& record) {
    if (isread(handle, record.data(), ISR_FIRST) < 0) return;
    for (int i = 0; i < ReadLimit && isread(handle, record.data(), ISR_NEXT) == 0; ++i) {}
    if (isread(handle, record.data(), ISR_LAST) < 0) return;
    for (int i = 0; i < ReadLimit && isread(handle, record.data(), ISR_PREV) == 0; ++i) {}
}

void ReadEveryOrder(int handle, std::vector<uint8_t>& record) {
    for (int index = 0; index <= IsMaxIndexes; ++index) {
        if (isselect(handle, index, 0) < 0) break;
        ReadAlong(handle, record);
    }
    isselect(handle, 1, 0);
}

void Change(std::vector<uint8_t>& record, uint8_t with) {
    for (size_t i = 0; i < 64; ++i) record[i] ^= static_cast<uint8_t>(with + i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv_fuzz::InputReader input(data, size);
    const uint32_t indexLength = input.U32();
    const std::string_view index = input.Take(indexLength);
    const std::string_view records = input.Rest();
    orv_fuzz::Remove("ISAM");
    orv_fuzz::WriteFile("ISAM/FUZZ.idx", index);
    orv_fuzz::WriteFile("ISAM/FUZZ.dat", records);
    orv_fuzz::WriteFile("ISAM/FUZZ.lck", std::string_view("\0\0\0\4", 4));

    std::vector<uint8_t> record(RecordRoom, 0);
    int handle = isopen("ISAM\\FUZZ", ISM_INOUT | ISM_MANLOCK);
    if (handle < 0) return 0;
    ReadEveryOrder(handle, record);

    const uint8_t with = size > 0 ? data[size - 1] : 0;
    isread(handle, record.data(), ISR_FIRST);
    Change(record, with);
    iswrite(handle, record.data());
    Change(record, 0x33);
    isrewrite(handle, record.data());
    isrewcurr(handle, record.data());
    isdelete(handle, record.data());
    isread(handle, record.data(), ISR_LAST);
    isdelcurr(handle);
    isclose(handle);

    handle = isopen("ISAM\\FUZZ", ISM_INPUT | ISM_MANLOCK);
    if (handle < 0) return 0;
    ReadEveryOrder(handle, record);
    isclose(handle);
    return 0;
}
