// Little-endian integers at a byte position, for the records and files this program stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The unsigned copy makes the shifts well defined for negative values: -2 is stored as FE FF FF
// FF. Four bytes must exist from `at` on.
inline void PutInt32LE(std::span<uint8_t> bytes, size_t at, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Each byte is widened before its shift, since 0x80 or more shifted by 24 would not fit an int.
inline int32_t GetInt32LE(std::span<const uint8_t> bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    return static_cast<int32_t>(v);
}

inline void PutInt16LE(std::span<uint8_t> bytes, size_t at, int16_t value) {
    const auto v = static_cast<uint16_t>(value);
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

// FE FF joins to 0xFFFE, which the cast turns into -2.
inline int16_t GetInt16LE(std::span<const uint8_t> bytes, size_t at) {
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)));
}
