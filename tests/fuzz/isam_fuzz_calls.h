// What the ISAM harnesses do with a file they open: read along each index and in physical
// order, then write, rewrite and delete in it, close it and read it again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "isam/isam.h"

namespace orv_fuzz {

constexpr size_t IsamRecordRoom = 64 * 1024;

// Reads along every order, each forwards then backwards; the last record read stays in the
// record.
inline void IsamReadEveryOrder(int handle, std::vector<uint8_t>& record) {
    constexpr int ReadLimit = 256;
    for (int index = 0; index <= IsMaxIndexes; ++index) {
        if (isselect(handle, index, 0) < 0) break;
        if (isread(handle, record.data(), ISR_FIRST) < 0) continue;
        for (int i = 0; i < ReadLimit && isread(handle, record.data(), ISR_NEXT) == 0; ++i) {}
        if (isread(handle, record.data(), ISR_LAST) < 0) continue;
        for (int i = 0; i < ReadLimit && isread(handle, record.data(), ISR_PREV) == 0; ++i) {}
    }
    isselect(handle, 1, 0);
}

inline void IsamChange(int handle, std::vector<uint8_t>& record, uint8_t with) {
    auto change = [&](uint8_t by) {
        for (size_t i = 0; i < 64; ++i) record[i] ^= static_cast<uint8_t>(by + i);
    };
    isread(handle, record.data(), ISR_FIRST);
    change(with);
    iswrite(handle, record.data());
    change(0x33);
    isrewrite(handle, record.data());
    isrewcurr(handle, record.data());
    isdelete(handle, record.data());
    isread(handle, record.data(), ISR_LAST);
    isdelcurr(handle);
}

// Opens the file with mode, reads it in every order, changes it, closes it, and opens and
// reads it again.
inline void IsamOpenReadAndChange(const char* name, int mode, uint8_t with) {
    std::vector<uint8_t> record(IsamRecordRoom, 0);
    int handle = isopen(name, mode);
    if (handle < 0) return;
    IsamReadEveryOrder(handle, record);
    IsamChange(handle, record, with);
    isclose(handle);
    handle = isopen(name, ISM_INPUT | ISM_MANLOCK);
    if (handle < 0) return;
    IsamReadEveryOrder(handle, record);
    isclose(handle);
}

}  // namespace orv_fuzz
