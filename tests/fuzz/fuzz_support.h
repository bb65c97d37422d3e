// Shared by the harnesses: one program folder per process (also the working folder), boxes
// answered at once, sounds swallowed, and the offscreen application with the manual clock for
// harnesses that need forms. Each input is written to a file, since the entry points take names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv_fuzz {

// Host path of the program folder, made on first use; the program path and the working
// folder point into it and system boxes, modal forms and sounds are answered without showing.
const std::string& ProgramFolder();
// The offscreen application driven by the manual clock; made once.
void EnsureApplication();
// Writes the bytes below the program folder (relative name with '/'), folders made.
void WriteFile(std::string_view relative, std::string_view bytes);
inline void WriteFile(std::string_view relative, const uint8_t* data, size_t size) {
    WriteFile(relative, std::string_view(reinterpret_cast<const char*>(data), size));
}
// Removes a file or folder below the program folder with everything in it.
void Remove(std::string_view relative);

// Takes an input apart: small numbers from the front, the rest as bytes.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(Byte()) << (8 * i);
        return v;
    }
    // The next n bytes (fewer at the end).
    std::string_view Take(size_t n) {
        const size_t k = n < size_ - pos_ ? n : size_ - pos_;
        std::string_view piece(reinterpret_cast<const char*>(data_ + pos_), k);
        pos_ += k;
        return piece;
    }
    std::string_view Rest() { return Take(size_ - pos_); }
    size_t Left() const { return size_ - pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace orv_fuzz
