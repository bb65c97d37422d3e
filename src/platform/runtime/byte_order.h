// Little-endian fields of stored files: read from bytes, patched in place, appended to a
// buffer. Header-only and free of Qt so the file writers under tools/ use it too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt {

// Byte is uint8_t or char (std::string buffers); each byte counts as unsigned.
template <typename Byte>
constexpr uint16_t LoadLe16(const Byte* p) {
    return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
}

template <typename Byte>
constexpr uint32_t LoadLe32(const Byte* p) {
    return static_cast<uint32_t>(LoadLe16(p)) | static_cast<uint32_t>(LoadLe16(p + 2)) << 16;
}

template <typename Byte>
constexpr void StoreLe16(Byte* p, uint16_t v) {
    p[0] = static_cast<Byte>(v & 0xFF);
    p[1] = static_cast<Byte>(v >> 8);
}

template <typename Byte>
constexpr void StoreLe32(Byte* p, uint32_t v) {
    StoreLe16(p, static_cast<uint16_t>(v & 0xFFFF));
    StoreLe16(p + 2, static_cast<uint16_t>(v >> 16));
}

// Buffer is std::vector<uint8_t> or std::string.
template <typename Buffer>
void AppendLe16(Buffer& out, uint16_t v) {
    using Byte = typename Buffer::value_type;
    out.push_back(static_cast<Byte>(v & 0xFF));
    out.push_back(static_cast<Byte>(v >> 8));
}

template <typename Buffer>
void AppendLe32(Buffer& out, uint32_t v) {
    AppendLe16(out, static_cast<uint16_t>(v & 0xFFFF));
    AppendLe16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace rt
