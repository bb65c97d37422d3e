// Little-endian byte building for RIFF files, with sizes patched in afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/runtime/byte_order.h"

namespace mediatools {

// Neither writer makes a file larger than this.
constexpr size_t MaxRiffBytes = 256u * 1024u * 1024u;

class RiffBytes {
public:
    void Tag(const char (&fourcc)[5]) { bytes_.insert(bytes_.end(), fourcc, fourcc + 4); }
    void U16(uint16_t v) { rt::AppendLe16(bytes_, v); }
    void U32(uint32_t v) { rt::AppendLe32(bytes_, v); }
    // Size and body of a format chunk for plain PCM, as both WAVE and AVI files store it.
    void PcmFormat(int channels, int sampleRate, int bitsPerSample) {
        const uint32_t blockAlign = static_cast<uint32_t>(channels * bitsPerSample / 8);
        U32(16);
        U16(1);  // PCM
        U16(static_cast<uint16_t>(channels));
        U32(static_cast<uint32_t>(sampleRate));
        U32(static_cast<uint32_t>(sampleRate) * blockAlign);
        U16(static_cast<uint16_t>(blockAlign));
        U16(static_cast<uint16_t>(bitsPerSample));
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
    void Patch32(size_t at, uint32_t v) { rt::StoreLe32(&bytes_[at], v); }
    size_t Size() const { return bytes_.size(); }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace mediatools
