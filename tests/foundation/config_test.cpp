/*
 * Checks the table of sixteen settings a Config holds: which lines ParseLine accepts, which slot
 * they fill, and how Get and Set behave at the edges. Each test builds its own Config, so no value
 * passes from one test to the next.
 */
#include "foundation/config.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/name_table.h"
#include "foundation/tarray.h"

namespace {

TEST(Config, StartsWithSixteenEmptyValues) {
    Config config;
    ASSERT_EQ(config.Values->Count, 16u);
    for (int slot = 0; slot < ConfigSlotCount; ++slot) EXPECT_STREQ(config.Get(slot), "") << slot;
}

TEST(Config, ParseLine) {
    struct Case {
        const char* line;
        bool matches;
        int slot;
        const char* value;
    };
    // The key matches in either case, but exactly from the first character through its "=". What
    // follows the first "=" is the value, blanks, quotes and further "=" signs included.
    const Case cases[] = {
        {"language=fr", true, CfgLanguage, "fr"},
        {"LANGUAGE= fr", true, CfgLanguage, " fr"},
        {" Language=fr", false, 0, nullptr},
        {"Language =fr", false, 0, nullptr},
        {"Languages=fr", false, 0, nullptr},
        {"Flag=", true, CfgFlag, ""},
        {"Flag=-S -D  ", true, CfgFlag, "-S -D  "},
        {"IPserv=\"10.0.0.1\"", true, CfgIpServ, "\"10.0.0.1\""},
        {"Random=1-3;5-7", true, CfgRandom, "1-3;5-7"},
        {"Symbol=%s%n%d", true, CfgSymbol, "%s%n%d"},
        {"Resolution=Language=GB", true, CfgResolution, "Language=GB"},
        {"# Language=GB", false, 0, nullptr},
        {"", false, 0, nullptr},
    };
    for (const auto& c : cases) {
        Config config;
        EXPECT_EQ(config.ParseLine(c.line), c.matches) << c.line;
        // Looking at all slots shows that a refused line stores nothing and an accepted one
        // touches no other slot.
        for (int slot = 0; slot < ConfigSlotCount; ++slot) {
            const char* expected = c.matches && slot == c.slot ? c.value : "";
            EXPECT_STREQ(config.Get(slot), expected) << c.line << " slot " << slot;
        }
    }
}

TEST(Config, EveryKeyTextReachesItsSlotAndALaterLineWins) {
    Config config;
    // The NameTable texts carry their own "=", so slot 0 gives a line ending in "=v0".
    for (int slot = 0; slot < ConfigSlotCount; ++slot)
        ASSERT_TRUE(config.ParseLine((std::string(NameTable[slot]) + "v" + std::to_string(slot)).c_str()));
    for (int slot = 0; slot < ConfigSlotCount; ++slot) EXPECT_EQ(config.Get(slot), "v" + std::to_string(slot));
    config.ParseLine("Unit=second");
    EXPECT_STREQ(config.Get(CfgUnit), "second");
}

TEST(Config, SetOutsideTheTableIsRefused) {
    Config config;
    // Slot 16 is one past the end: it sets Error to 1, and the table does not grow.
    EXPECT_FALSE(config.Set(16, "x"));
    EXPECT_EQ(config.Values->Error, 1);
    EXPECT_FALSE(config.Set(-1, "x"));
    EXPECT_EQ(config.Values->Count, 16u);
    EXPECT_STREQ(config.Get(16), "");
    EXPECT_STREQ(config.Get(-1), "");
}

TEST(Config, SetStoresVerbatimCopiesAndClearEmptiesAll) {
    Config config;
    char value[] = "100% %s";
    ASSERT_TRUE(config.Set(CfgLanguage, value));
    // Changing the caller's buffer after Set shows that the Config holds a copy.
    value[0] = 'X';
    EXPECT_STREQ(config.Get(CfgLanguage), "100% %s");
    EXPECT_STREQ(config.Values->At(CfgLanguage), "100% %s");
    ASSERT_TRUE(config.Set(CfgLanguage, "GB"));
    EXPECT_STREQ(config.Get(CfgLanguage), "GB");
    config.Clear();
    EXPECT_STREQ(config.Get(CfgLanguage), "");
}

}  // namespace
