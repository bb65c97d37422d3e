// ISAM files: an index and a data file (the input is the index file's length in four bytes,
// little-endian, then the index file, then the data file) opened, read along each index and
// in physical order, then written, rewritten and deleted in, closed and read again.
#include <string>

#include "fuzz_support.h"
#include "isam_fuzz_calls.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv_fuzz::InputReader input(data, size);
    const uint32_t indexLength = input.U32();
    const std::string_view index = input.Take(indexLength);
    const std::string_view records = input.Rest();
    orv_fuzz::Remove("ISAM");
    orv_fuzz::WriteFile("ISAM/FUZZ.idx", index);
    orv_fuzz::WriteFile("ISAM/FUZZ.dat", records);
    orv_fuzz::WriteFile("ISAM/FUZZ.lck", std::string_view("\0\0\0\4", 4));

    orv_fuzz::IsamOpenReadAndChange("ISAM\\FUZZ", ISM_INOUT | ISM_MANLOCK, size > 0 ? data[size - 1] : 0);
    return 0;
}
