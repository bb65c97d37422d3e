// Keys: building from records, storing back, ordering, the null test; big-endian helpers.
#include "isam/isops.h"

#include <cmath>
#include <cstring>
#include <type_traits>

// Turns records into index keys and back, and gives keys their order. A key is the parts' bytes
// laid end to end in descriptor order, so building, storing, comparing and the null test walk
// desc.parts alike, advancing by part.length. Order depends on each part's type, while equality is
// a plain byte compare; the two agree because the order never calls differing bytes equal. The
// field helpers below keep integers big-endian but float and double in machine order.
uint32_t is_get_be(const uint8_t* p, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | p[i];
    return value;
}

// Fills from the last byte back, dropping bits above count bytes: 0x1234 with count 2 is stored as
// 12 34.
void is_put_be(uint8_t* p, int count, uint32_t value) {
    for (int i = count - 1; i >= 0; --i) {
        p[i] = static_cast<uint8_t>(value);
        value >>= 8;
    }
}

int is_key_build(const isindex* ix, uint8_t* key, const uint8_t* record) {
    uint8_t* out = key;
    for (int i = 0; i < ix->desc.nparts; ++i) {
        const iskeypart& part = ix->desc.parts[i];
        const uint8_t* field = record + part.start;
        if ((part.type & 0x3F) == KT_STRING) {
            // Bytes after the terminator are cleared, so records with the same text but different
            // leftovers build equal keys: 61 62 00 78 becomes 61 62 00 00. A field without a
            // terminator is taken whole.
            std::memset(out, 0, part.length);
            const void* nul = std::memchr(field, 0, part.length);
            size_t length = nul ? static_cast<const uint8_t*>(nul) - field : part.length;
            std::memcpy(out, field, length);
        } else {
            std::memcpy(out, field, part.length);
        }
        out += part.length;
    }
    return 1;
}

// A null key stands for the index's current key. String parts go back with their zero padding, so
// what the record held after the terminator is overwritten.
int is_key_store(const isindex* ix, uint8_t* record, const uint8_t* key) {
    if (!key) key = ix->curKey;
    for (int i = 0; i < ix->desc.nparts; ++i) {
        const iskeypart& part = ix->desc.parts[i];
        std::memcpy(record + part.start, key, part.length);
        key += part.length;
    }
    return 1;
}

namespace {

template <class T>
T load(const uint8_t* p) {
    T value;
    // Copied because a part can start at any offset, where a direct read through a T pointer could
    // be misaligned.
    std::memcpy(&value, p, sizeof value);
    return value;
}

// Machine-order values: NaN after every number, equal values ordered by their bytes, so
// the order is total and equal keys are byte-equal.
template <class T>
int compare_machine(const uint8_t* a, const uint8_t* b, int byteDiff) {
    T x = load<T>(a), y = load<T>(b);
    if constexpr (std::is_floating_point_v<T>) {
        bool nanX = std::isnan(x), nanY = std::isnan(y);
        if (nanX != nanY) return nanX ? 1 : -1;
    }
    // For two NaNs, or 0.0 against -0.0, both tests are false and the bytes decide.
    if (x > y) return 1;
    if (x < y) return -1;
    return byteDiff;
}

}  // namespace

// A length below the full key compares a prefix. Everything before the first differing byte is
// equal, so the part holding that byte settles the order. Callers may use only the sign of the
// result.
int is_key_compare_len(const isindex* ix, const uint8_t* a, const uint8_t* b, int length) {
    int pos = 0;
    while (pos < length && a[pos] == b[pos]) ++pos;
    if (pos >= length) return 0;
    int partStart = 0;
    for (int i = 0; i < ix->desc.nparts; ++i) {
        const iskeypart& part = ix->desc.parts[i];
        if (pos < partStart + part.length) {
            int byteDiff = a[pos] < b[pos] ? -1 : 1;
            int result;
            const uint8_t* pa = a + partStart;
            const uint8_t* pb = b + partStart;
            switch (part.type & 0x3F) {
            case KT_INT:
            case KT_LONG:
                // In a big-endian integer only the first byte carries the sign, so it is compared
                // signed and later bytes unsigned. FF FE against 00 01 gives -1 - 0 = -1; 01 80
                // against 01 7F gives 128 - 127 = 1.
                result = pos == partStart ? static_cast<int8_t>(a[pos]) - static_cast<int8_t>(b[pos]) : a[pos] - b[pos];
                break;
            case KT_DOUBLE: result = compare_machine<double>(pa, pb, byteDiff); break;
            case KT_FLOAT: result = compare_machine<float>(pa, pb, byteDiff); break;
            case KT_MSHORT: result = compare_machine<int16_t>(pa, pb, byteDiff); break;
            case KT_MLONG: result = compare_machine<int32_t>(pa, pb, byteDiff); break;
            default: result = a[pos] - b[pos]; break;
            }
            return (part.type & KT_DESC) ? -result : result;
        }
        partStart += part.length;
    }
    // Reached when the difference lies beyond the last part, that is, when length exceeds the
    // parts' total.
    is_report("fatal isam error %s(%d)", "ISKEY", 106);
    return a[pos] - b[pos];
}

int is_key_compare(const isindex* ix, const uint8_t* a, const uint8_t* b) {
    return is_key_compare_len(ix, a, b, ix->compareLength);
}

bool is_key_equal(const isindex* ix, const uint8_t* a, const uint8_t* b) {
    return std::memcmp(a, b, ix->compareLength) == 0;
}

// Each part has its own null byte, kept in the upper byte of its type: with type 0x2000 the part
// is null when it is all 0x20. One byte that differs in one part makes the whole key not null.
bool is_key_null(const isindex* ix, const uint8_t* key) {
    if (!(ix->flags & KF_NULLKEY)) return false;
    for (int i = 0; i < ix->desc.nparts; ++i) {
        const iskeypart& part = ix->desc.parts[i];
        uint8_t nul = static_cast<uint8_t>(static_cast<uint16_t>(part.type) >> 8);
        for (int j = 0; j < part.length; ++j)
            if (key[j] != nul) return false;
        key += part.length;
    }
    return true;
}

uint32_t is_get_int(const void* p) { return is_get_be16(static_cast<const uint8_t*>(p)); }
void is_put_int(uint32_t value, void* p) { is_put_be16(static_cast<uint8_t*>(p), value); }
int32_t is_get_long(const void* p) { return static_cast<int32_t>(is_get_be32(static_cast<const uint8_t*>(p))); }
void is_put_long(int32_t value, void* p) { is_put_be32(static_cast<uint8_t*>(p), static_cast<uint32_t>(value)); }

// Pads with spaces and writes no terminator; text longer than the field is cut.
void is_put_text(const char* text, void* p, int length) {
    char* field = static_cast<char*>(p);
    std::memset(field, ' ', length);
    for (int i = 0; i < length && text[i]; ++i) field[i] = text[i];
}

// text needs room for length + 1 bytes, since a field without trailing spaces puts the terminator
// at text[length].
void is_get_text(const void* p, int length, char* text) {
    std::memcpy(text, p, length);
    while (length > 0 && text[length - 1] == ' ') --length;
    text[length] = '\0';
}

float is_get_float(const void* p) { return load<float>(static_cast<const uint8_t*>(p)); }
void is_put_float(float value, void* p) { std::memcpy(p, &value, sizeof value); }
double is_get_double(const void* p) { return load<double>(static_cast<const uint8_t*>(p)); }
void is_put_double(double value, void* p) { std::memcpy(p, &value, sizeof value); }

void is_put_float_null(float value, void* p, int nullFlag) { is_put_float(nullFlag ? 0.0f : value, p); }
float is_get_float_null(const void* p, int16_t* nullFlag) {
    float value = is_get_float(p);
    *nullFlag = value == 0.0f ? 1 : 0;
    return value;
}
void is_put_double_null(double value, void* p, int nullFlag) { is_put_double(nullFlag ? 0.0 : value, p); }
double is_get_double_null(const void* p, int16_t* nullFlag) {
    double value = is_get_double(p);
    *nullFlag = value == 0.0 ? 1 : 0;
    return value;
}
