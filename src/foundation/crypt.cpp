/*
 * Turns stored text into plain text by mirroring it into an internal buffer and then XORing every
 * byte with a repeating decimal digit of the numeric key. PrepareScrambled is the inverse and
 * needs no object. The check sum uses neither key nor buffer.
 */
#include "foundation/crypt.h"

#include <cstdio>
#include <cstring>

namespace {

// Any text of 23 characters; no result depends on it.
constexpr std::string_view BuiltInTextKey = "Orvane-training-23chars";
static_assert(BuiltInTextKey.size() == 23);
constexpr size_t TextKeyLimit = 25;

std::string KeyDigits(int32_t key) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(key));
    return digits;
}

// A negative key's text begins with '-', which takes its turn as a mask of -3.
char DigitMask(const std::string& digits, size_t i) { return static_cast<char>(digits[i % digits.size()] - '0'); }

}  // namespace

TCrypt::TCrypt(int32_t numericKey) { Init("", numericKey); }

void TCrypt::Init(std::string_view textKey, int32_t numericKey) {
    Buffer.clear();
    Buffer.shrink_to_fit();
    Capacity = 0;
    TextKey = textKey.empty() ? std::string(BuiltInTextKey) : std::string(textKey.substr(0, TextKeyLimit));
    NumericKey = numericKey;
}

// Growing swaps in a zeroed block, which ends the life of earlier results. A result passed back is
// no longer than Capacity, so its block stays.
bool TCrypt::EnsureBuffer(unsigned n) {
    if (n == 0) return false;
    if (Capacity >= n) return true;
    std::string block(static_cast<size_t>(n) + 1, '\0');
    Buffer.swap(block);
    Capacity = n;
    return true;
}

void TCrypt::Reverse(const char* text, unsigned n) {
    // The text may be the buffer itself.
    const std::string copy(text, n);
    for (unsigned i = 0; i < n; ++i) Buffer[n - 1 - i] = copy[i];
    Buffer[n] = '\0';
}

void TCrypt::XorDigits(char* data, unsigned n) const {
    const std::string digits = KeyDigits(NumericKey);
    for (unsigned i = 0; i < n; ++i) data[i] = static_cast<char>(data[i] ^ DigitMask(digits, i));
    data[n] = '\0';
}

const char* TCrypt::Scramble(const char* text, unsigned n) {
    if (text == nullptr || !EnsureBuffer(n)) return "";
    Reverse(text, n);
    XorDigits(Buffer.data(), n);
    return Buffer.data();
}

// Stops at the first zero byte; stored text can contain one, as a tab (9) masked with digit 9
// does, and then needs the counted form.
const char* TCrypt::Scramble(const char* text) {
    return Scramble(text, text != nullptr ? static_cast<unsigned>(std::strlen(text)) : 0);
}

uint32_t TCrypt::Checksum(const char* text, unsigned modulus) const { return HashText(text, modulus); }

uint32_t HashText(const unsigned char* text, unsigned modulus) {
    if (text == nullptr || modulus == 0) return 0;
    uint32_t h = 0;
    // "AB" with modulus 1000 gives 65, then (65 * 64 + 66) mod 1000 = 226.
    for (; *text != 0; ++text) h = (h * 64u + *text) % modulus;
    return h;
}

uint32_t HashText(const char* text, unsigned modulus) {
    return HashText(reinterpret_cast<const unsigned char*>(text), modulus);
}

std::string PrepareScrambled(std::string_view plain, int32_t numericKey) {
    const std::string digits = KeyDigits(numericKey);
    const size_t n = plain.size();
    std::string stored(n, '\0');
    // The digit follows the plain position, not the stored one: "AC" with key 12 is masked to "@A"
    // and stored as "A@".
    for (size_t i = 0; i < n; ++i) stored[n - 1 - i] = static_cast<char>(plain[i] ^ DigitMask(digits, i));
    return stored;
}
