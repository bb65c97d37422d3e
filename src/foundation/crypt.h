// The text scrambler that turns stored catalogue texts and passwords into plain text, and
// the check sum kept beside every catalogue text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TCrypt {
public:
    explicit TCrypt(int32_t numericKey);
    TCrypt(const TCrypt&) = delete;
    TCrypt& operator=(const TCrypt&) = delete;

    void Init(std::string_view textKey, int32_t numericKey);

    // Stored form to plain text: result[i] = text[n-1-i] XOR digit(i mod L), the digits of
    // the key's decimal text. The result holds n bytes and a NUL and lives until the next
    // call; n = 0 gives the empty text. The text may be an earlier result of this object.
    const char* Scramble(const char* text, unsigned n);
    const char* Scramble(const char* text);

    uint32_t Checksum(const char* text, unsigned modulus) const;

    int32_t NumericKey = 0;
    // Kept for callers that name one; nothing reads it.
    std::string TextKey;
    unsigned Capacity = 0;

private:
    bool EnsureBuffer(unsigned n);
    void Reverse(const char* text, unsigned n);
    void XorDigits(char* data, unsigned n) const;

    std::string Buffer;
};

// Check sum of a NUL-terminated text: h = (h * 64 + c) mod modulus over its bytes. A
// modulus of 0 means "no check" to every caller; it gives 0 here.
uint32_t HashText(const unsigned char* text, unsigned modulus);
uint32_t HashText(const char* text, unsigned modulus);

// The form that TCrypt::Scramble with the same key turns back into plain: what every
// producer of scrambled data writes.
std::string PrepareScrambled(std::string_view plain, int32_t numericKey);
