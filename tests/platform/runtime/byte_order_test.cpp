/*
 * Checks that 16- and 32-bit values are read, patched in place and appended low byte first,
 * whatever the machine's own order. The sample bytes all differ within a value, so a swapped pair
 * shows.
 */
#include "platform/runtime/byte_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bytes at and above 0x80 must not sign-extend when the buffer is a std::string.
TEST(ByteOrder, LoadsLowByteFirstFromEitherBuffer) {
    const std::vector<uint8_t> bytes = {0x04, 0x83, 0xF2, 0x81};
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(rt::LoadLe16(bytes.data()), 0x8304u);
    EXPECT_EQ(rt::LoadLe32(bytes.data()), 0x81F28304u);
    EXPECT_EQ(rt::LoadLe16(text.data()), 0x8304u);
    EXPECT_EQ(rt::LoadLe32(text.data()), 0x81F28304u);
}

TEST(ByteOrder, StoresAndAppendsLowByteFirst) {
    std::vector<uint8_t> patched(6, 0xEE);
    rt::StoreLe16(&patched[0], 0xA1B2);
    rt::StoreLe32(&patched[2], 0x8C9DAEBFu);
    EXPECT_EQ(patched, (std::vector<uint8_t>{0xB2, 0xA1, 0xBF, 0xAE, 0x9D, 0x8C}));

    std::string appended = "x";
    rt::AppendLe16(appended, 0x01F0);
    rt::AppendLe32(appended, 0xFF000080u);
    // The explicit length is needed because the expected text contains zero bytes.
    EXPECT_EQ(appended, std::string("x\xF0\x01\x80\x00\x00\xFF", 7));
}

}  // namespace
