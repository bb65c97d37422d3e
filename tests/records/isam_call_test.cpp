/*
 * Tests isamCall without opening a file: how it fills the key description that goes into a request
 * frame, and how it turns engine error numbers into text. SetKey and AddKeyPart both write to Key,
 * and EngineKey converts that into the engine's own iskeyspec. ErrorText takes its number from the
 * global is_error, so the error test sets that before calling.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "records/isam_call.h"

namespace {

struct Part {
    int start, length, type;
};

TEST(IsamCallKeys, StandardKindsSetTheirParts) {
    struct Case {
        int kind;
        int flags;
        std::vector<Part> parts;
    };
    // Parts are start, length and type, in order of significance. SK_GROUP_ID compares the four
    // bytes at 8 before those at 4, so records sort by group first.
    const Case cases[] = {
        {SK_ID, 0, {{4, 4, KT_LONG}}},
        {SK_GROUP_ID, 0, {{8, 4, KT_LONG}, {4, 4, KT_LONG}}},
        {SK_NAME_ID, 0, {{8, 24, KT_STRING}, {4, 4, KT_LONG}}},
        {SK_GROUP_NAME, 0, {{8, 4, KT_LONG}, {12, 24, KT_STRING}}},
        {SK_TEXT, KF_DUPCOMP | KF_LEADCOMP | KF_TRAILCOMP, {{4, 128, KT_STRING}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        isamCall call;
        // A junk part goes in first, so the checks below fail if SetKey adds to the old key
        // instead of replacing it.
        call.AddKeyPart(1, 2, 3);
        EXPECT_EQ(call.SetKey(c.kind), static_cast<int>(c.parts.size()));
        EXPECT_EQ(call.Key.flags, c.flags);
        ASSERT_EQ(call.Key.nparts, static_cast<int>(c.parts.size()));
        for (size_t i = 0; i < c.parts.size(); ++i) {
            EXPECT_EQ(call.Key.parts[i].start, c.parts[i].start);
            EXPECT_EQ(call.Key.parts[i].length, c.parts[i].length);
            EXPECT_EQ(call.Key.parts[i].type, c.parts[i].type);
        }
        for (size_t i = c.parts.size(); i < FrameKeyParts; ++i) EXPECT_EQ(call.Key.parts[i].length, 0);
    }
}

TEST(IsamCallKeys, RefusalsLeaveTheKeyUnchanged) {
    isamCall call;
    EXPECT_EQ(call.Key.flags, 14);
    EXPECT_EQ(call.Key.nparts, 0);
    call.SetKey(SK_GROUP_ID);
    FrameKeySpec before = call.Key;
    // A kind that SetKey does not know returns -1, and the byte comparison shows that not even the
    // flags were touched.
    EXPECT_EQ(call.SetKey(5), -1);
    EXPECT_EQ(std::memcmp(&before, &call.Key, sizeof before), 0);

    call.KeyInit(0);
    // Fills every slot, so the next AddKeyPart has no room and must refuse. Part i starts at i *
    // 4, which is why part 7 is expected at 28 after the conversion.
    for (int i = 0; i < FrameKeyParts; ++i) EXPECT_EQ(call.AddKeyPart(i * 4, 4, KT_LONG), 0);
    before = call.Key;
    EXPECT_EQ(call.AddKeyPart(40, 4, KT_LONG), -1);
    EXPECT_EQ(std::memcmp(&before, &call.Key, sizeof before), 0);

    iskeyspec engine = call.EngineKey();
    EXPECT_EQ(engine.nparts, 10) << "the engine refuses the extra parts itself";
    EXPECT_EQ(engine.parts[7].start, 28);
}

TEST(IsamCallKeys, TextPartLengthsRoundUpToFourAndStopAt128) {
    // Lengths go up to the next multiple of four, so 21 becomes 24 and 125 becomes 128, while 24
    // stays. Anything larger is capped, so 256 gives 128.
    const int cases[][2] = {{21, 24}, {24, 24}, {1, 4}, {0, 0}, {125, 128}, {256, 128}};
    for (const auto& c : cases) EXPECT_EQ(TextPartLength(c[0]), c[1]) << c[0];
}

TEST(IsamCallErrors, ErrorNumbersGiveTheirTexts) {
    // Numbers from the engine's range have its own texts and small ones use the system's; the
    // numbers just outside the range, 99 and 135, give an empty string.
    const std::pair<int, std::string> cases[] = {
        {100, "illegal duplicate"},
        {111, "record not found"},
        {134, "out of room in lock table"},
        {2, std::strerror(2)},
        {13, std::strerror(13)},
        {50, ""},
        {99, ""},
        {135, ""},
        {-1, ""},
    };
    for (const auto& [number, text] : cases) EXPECT_EQ(IsamErrorText(number), text) << number;
}

TEST(IsamCallErrors, ErrorTextTakesTheEngineError) {
    isamCall call;
    is_error = ISE_NOTFOUND;
    EXPECT_STREQ(call.ErrorText(), "record not found");
    EXPECT_EQ(call.ErrorNumber, ISE_NOTFOUND);
    EXPECT_STREQ(call.ErrorText("%s", "C:\\ORV\\USERS"), "C:\\ORV\\USERS : record not found");
    EXPECT_STREQ(call.LastError.c_str(), "C:\\ORV\\USERS : record not found");

    std::string longPath(3000, 'x');
    // 135 has no text, so only the prefix remains: the 3000 characters are cut to 1024 and the
    // separator still follows.
    is_error = 135;
    std::string text = call.ErrorText("%s", longPath.c_str());
    EXPECT_EQ(text, std::string(1024, 'x') + " : ");
    // Cleared because is_error is global and would otherwise carry over into later tests.
    is_error = 0;
}

}  // namespace
