/*
 * Loads a RIFF/WAVE file into memory and walks its chunks up to the sample data. LoadWaveFile
 * checks the file's kind and size before reading, then passes the bytes to ParseWave. The format
 * chunk must come before the data chunk, because the block size ParseFormat takes from it is what
 * trims the samples to whole frames.
 */
#include "platform/media/wave_file.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/runtime/byte_order.h"

namespace media {
namespace {

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatExtensible = 0xFFFE;
constexpr int MinRate = 1000;
constexpr int MaxRate = 192000;

bool ParseFormat(const uint8_t* p, uint32_t size, WaveSound& out, uint32_t& blockAlign) {
    if (size < 16) return false;
    uint16_t tag = rt::LoadLe16(p);
    if (tag == FormatExtensible) {
        // The sub-format GUID starts with the plain format tag.
        if (size < 40 || rt::LoadLe16(p + 24) != FormatPcm) return false;
    } else if (tag != FormatPcm) {
        return false;
    }
    out.channels = rt::LoadLe16(p + 2);
    uint32_t rate = rt::LoadLe32(p + 4);
    blockAlign = rt::LoadLe16(p + 12);
    out.bitsPerSample = rt::LoadLe16(p + 14);
    if (out.channels != 1 && out.channels != 2) return false;
    if (out.bitsPerSample != 8 && out.bitsPerSample != 16) return false;
    if (rate < static_cast<uint32_t>(MinRate) || rate > static_cast<uint32_t>(MaxRate)) return false;
    out.sampleRate = static_cast<int>(rate);
    // 16-bit stereo must give 2 * 16 / 8 = 4. Accepted values are thus at least 1, so the
    // remainder taken in ParseWave cannot divide by zero.
    return blockAlign == static_cast<uint32_t>(out.channels * out.bitsPerSample / 8);
}

}  // namespace

bool ParseWave(std::span<const uint8_t> bytes, WaveSound& out) {
    out = WaveSound{};
    const size_t n = bytes.size();
    const uint8_t* b = bytes.data();
    if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) return false;
    // The RIFF size may overstate a file cut short; the chunk walk below checks every bound.
    bool haveFormat = false;
    uint32_t blockAlign = 0;
    size_t pos = 12;
    // pos stays at or below n, from the header check and the test at the loop's end, so this
    // unsigned subtraction cannot wrap.
    while (n - pos >= 8) {
        const uint8_t* chunk = b + pos;
        const uint32_t size = rt::LoadLe32(chunk + 4);
        const size_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size > n - body || !ParseFormat(b + body, size, out, blockAlign)) return false;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat || size > n - body) return false;
            // Drops a partial last frame: 1003 bytes at 4 per frame keep 1000.
            const size_t whole = size - size % blockAlign;
            out.data.assign(b + body, b + body + whole);
            return true;
        }
        if (size > n - body) return false;
        // Chunks are padded to even length, so a 5-byte body advances by 6.
        pos = body + size + (size & 1u);
        if (pos > n) return false;
    }
    return false;
}

bool LoadWaveFile(const std::string& hostPath, WaveSound& out) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(hostPath, ec)) return false;
    std::ifstream in(hostPath, std::ios::binary | std::ios::ate);
    if (!in) return false;
    // The file was opened at its end, so the position is its length, or -1 on failure.
    const std::streamoff length = in.tellg();
    if (length < 0 || static_cast<uint64_t>(length) > MaxWaveFileBytes) return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), length)) return false;
    return ParseWave(bytes, out);
}

}  // namespace media
