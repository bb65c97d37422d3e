// Little-endian byte building for RIFF files, with sizes patched in afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace mediatools {

// Neither writer makes a file larger than this.
constexpr size_t kMaxRiffBytes = 256u * 1024u * 1024u;

class RiffBytes {
public:
    void Tag(const char (&fourcc)[5]) {
        bytes_.insert(bytes_.end(), fourcc, fourcc + 4);
    }
    void U16(uint16_t v) {
        bytes_.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes_.push_back(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<uint8_t>((v >> shift) & 0xFF));
    }
    void Bytes(std::span<const uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
    void PadEven() {
        if (bytes_.size() % 2 != 0) bytes_.push_back(0);
    }
    // Position of a 32-bit field to be filled in by Patch32.
    size_t Reserve32() {
        const size_t at = bytes_.size();
        U32(0);
        return at;
    }
    void Patch32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
    }
    size_t Size() const { return bytes_.size(); }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace mediatools
