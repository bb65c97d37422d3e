/*
 * Checks the digit-keyed scrambling of TCrypt, its counterpart PrepareScrambled and the HashText
 * checksum. Scramble reverses a text and XORs each byte with a digit of the key, the digits taken
 * in turn. PrepareScrambled makes the stored form that one Scramble with the same key turns back
 * into plain text.
 */
#include "foundation/crypt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Unscramble(TCrypt& crypt, const std::string& stored) {
    // The length is passed both ways because a stored form may hold NUL bytes.
    return std::string(crypt.Scramble(stored.data(), static_cast<unsigned>(stored.size())), stored.size());
}

TEST(CryptTest, ScrambleGivesKnownValues) {
    TCrypt crypt(1234);
    // Reversed, the text is "cba"; c^1 is b, b^2 is a backquote and a^3 is b.
    EXPECT_STREQ(crypt.Scramble("abc"), "b`b");
    // Key 0: the digits are "0", so the text is only reversed.
    TCrypt zero(0);
    EXPECT_STREQ(zero.Scramble("abc"), "cba");
}

TEST(CryptTest, ScrambleUndoesItselfOnlyForPalindromicDigits) {
    TCrypt palindrome(1221);
    const std::string once = palindrome.Scramble("abcd");
    EXPECT_EQ(Unscramble(palindrome, once), "abcd");

    TCrypt plain(1234);
    const std::string first = plain.Scramble("abcd");
    // The byte a meets digit 4, then digit 1 after the second reversal, so it comes back as a^5,
    // which is d. With 1221 both digits are equal and cancel.
    EXPECT_NE(Unscramble(plain, first), "abcd");
}

TEST(CryptTest, PreparedFormReadsBackAsPlainText) {
    const struct {
        int32_t key;
        std::string plain;
    } cases[] = {
        {1234, "Hello"},
        {1234, "A\r\nB"},
        {4817, "a longer text that spans the key digits several times"},
        {7, "x"},
        // Bytes equal to their digit become NUL in the stored form.
        {1234, std::string("\x01\x02\x03\x04\x01", 5)},
        {0, "plain"},
    };
    for (const auto& c : cases) {
        const std::string stored = PrepareScrambled(c.plain, c.key);
        ASSERT_EQ(stored.size(), c.plain.size());
        TCrypt crypt(c.key);
        EXPECT_EQ(Unscramble(crypt, stored), c.plain) << "key " << c.key;
    }
    EXPECT_EQ(PrepareScrambled(std::string("\x01", 1), 1234), std::string(1, '\0'));
}

TEST(CryptTest, BufferGrowsForLongerTextsAndCutsShorterOnes) {
    TCrypt crypt(0);
    EXPECT_STREQ(crypt.Scramble(""), "");
    EXPECT_EQ(crypt.Capacity, 0u);
    EXPECT_STREQ(crypt.Scramble("ab"), "ba");
    EXPECT_STREQ(crypt.Scramble("abcdef"), "fedcba");
    EXPECT_EQ(crypt.Capacity, 6u);
    EXPECT_STREQ(crypt.Scramble("xy"), "yx");
    // The buffer keeps its six bytes, yet the result ends after two.
    EXPECT_EQ(crypt.Capacity, 6u);
    // An earlier result may be scrambled again in place.
    const char* result = crypt.Scramble("abc");
    EXPECT_STREQ(crypt.Scramble(result), "abc");
}

TEST(CryptTest, TextKeyNeverChangesResults) {
    TCrypt a(1234);
    TCrypt b(1234);
    b.Init("another text key", 1234);
    EXPECT_STREQ(a.Scramble("same text"), b.Scramble("same text"));
}

TEST(CryptTest, HashTextValues) {
    EXPECT_EQ(HashText("Background", 4001), 3518u);
    // The values follow h = (h * 64 + byte) % 4001, which for "Panel" runs 80, 1216, 1915, 2631,
    // 450.
    EXPECT_EQ(HashText("Panel", 4001), 450u);
    EXPECT_EQ(HashText("", 4001), 0u);
    EXPECT_NE(HashText("ab", 4817), HashText("ba", 4817));
    // Bytes above 127 count as unsigned.
    EXPECT_EQ(HashText("\xFF", 4817), 255u);
    // A modulus of 0 gives 0 instead of a division by zero.
    EXPECT_EQ(HashText("abc", 0), 0u);
    TCrypt crypt(4001);
    EXPECT_EQ(crypt.Checksum("Panel", static_cast<unsigned>(crypt.NumericKey)), 450u);
}

}  // namespace
