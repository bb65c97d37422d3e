// Replaying an object's script to refresh a restored numeric display.
#include <gtest/gtest.h>

#include "engine/context_fixture.h"
#include "foundation/options.h"

namespace scene_test {
namespace {

// Checks that ReplayMetrix refreshes the record of a numeric display by reading the script named
// in that record again. The first four tests call it directly on a stale record of display 9,
// while the last one reaches the same result through LoadScene. The stale values differ from those
// in the scripts, so a field that the replay leaves out keeps its old value and fails the test. A
// script has to be in place before the replay, which finds it by name.
class ContextReplayTest : public ContextTest {
protected:
    // A record of display 9 made by script Q01, with stale parameters.
    static Data StaleDisplay() {
        Data record{};
        record.Id = 9;
        record.Kind = KindBmp;
        record.Motion = MotionMetrixLin;
        CopyField(record.Script, "Q01");
        record.ValueTo = 1.0f;
        record.Decimals = 0;
        record.X = record.Y = 1;
        return record;
    }
};

TEST_F(ContextReplayTest, TakesTheLastParametersOfTheInstructionsThatWouldRun) {
    AppConfig.Set(CfgLanguage, "GB");
    // Only 12.25 may reach the record. "gb" matches language GB despite the case, "FR" fails and
    // jumps over 99.0, the loop body with 98.0 is passed over, and 97.0 behind Symbol is not
    // taken. The place 99, 99 belongs to display 8 and must not leak into display 9.
    WriteScript("Q01", "Bmp \"D\", 30, 40 @9/2\n"
                       "Bmp \"X\", 99, 99 @8/2\n"
                       "If 200, \"gb\", notgb\n"
                       "MetrixLin 0.0, 12.25, 2, 0, 0 @9/2\n"
                       "notgb:\n"
                       "If 200, \"FR\", notfr\n"
                       "MetrixLin 0.0, 99.0, 1, 0, 0 @9/2\n"
                       "notfr:\n"
                       "Loop 3, done\n"
                       "MetrixLin 0.0, 98.0, 1, 0, 0 @9/2\n"
                       "EndLoop notfr\n"
                       "done:\n"
                       "Symbol\n"
                       "MetrixLin 0.0, 97.0, 1, 0, 0 @9/2\n");
    TVTE& engine = MakeEngine();
    Data record = StaleDisplay();
    engine.ReplayMetrix(record);

    EXPECT_EQ(record.X, 30);
    EXPECT_EQ(record.PrevY, 40);
    EXPECT_FLOAT_EQ(record.ValueTo, 12.25f);
    EXPECT_EQ(record.Decimals, 2);
    // "12.25" is five characters wide, the point included.
    EXPECT_EQ(record.ValueWidth, 5);
    // The script stays loaded, its cursor at the end.
    EXPECT_EQ(engine.Script->Offset(), engine.Script->Size);
}

TEST_F(ContextReplayTest, AleaTakesItsBoundsDecimalsAndPeriod) {
    WriteScript("Q01", "Alea -2.5, 7.5, 1, 4 @9/2\n");
    TVTE& engine = MakeEngine();
    Data record = StaleDisplay();
    // StaleDisplay makes a MetrixLin record, so the motion is switched to the one this script
    // sets.
    record.Motion = MotionAlea;
    engine.ReplayMetrix(record);
    EXPECT_FLOAT_EQ(record.AleaMin, -2.5f);
    EXPECT_FLOAT_EQ(record.AleaMax, 7.5f);
    EXPECT_EQ(record.Decimals, 1);
    EXPECT_EQ(record.Period, 4);
}

TEST_F(ContextReplayTest, BackwardJumpsEndTheReplay) {
    WriteScript("Q01", "top:\n"
                       "MetrixLin 0.0, 5.0, 1, 0, 0 @9/2\n"
                       "GoTo top\n"
                       "MetrixLin 0.0, 6.0, 1, 0, 0 @9/2\n");
    TVTE& engine = MakeEngine();
    Data record = StaleDisplay();
    engine.ReplayMetrix(record);
    // Following the GoTo would go round for ever and passing over it would give 6.0, so 5.0 shows
    // that the replay stopped there.
    EXPECT_FLOAT_EQ(record.ValueTo, 5.0f);
}

TEST_F(ContextReplayTest, MissingScriptKeepsTheRecordAndSaysSo) {
    TVTE& engine = MakeEngine();
    Data record = StaleDisplay();
    engine.ReplayMetrix(record);
    EXPECT_FLOAT_EQ(record.ValueTo, 1.0f);
    EXPECT_EQ(record.X, 1);
    EXPECT_EQ(boxes_.calls.size(), 1u);
}

TEST_F(ContextReplayTest, RestoredDisplayTakesTheScriptsValue) {
    WriteDigits();
    WriteScript("Q01", "top:\nMetrixLin 0.0, 7.5, 1, 0, 0 @9/2\nGoTo top\n");
    RecordBuilder display = BmpRecord(9, "BMP\\D.BMP").Text(offset::Script, "Q01");
    // The saved floats 2.0 and 3.0 both differ from the script's 7.5, so neither can pass for the
    // refreshed value.
    display.I32(offset::Motion, MotionMetrixLin).F32(748, 2.0f).F32(752, 3.0f);
    WriteScene({display});

    TVTE& engine = MakeEngine();
    ASSERT_TRUE(engine.LoadScene(Context));
    Sprite* object = engine.FindObject(9, KindBmp);
    ASSERT_NE(object, nullptr);
    EXPECT_FLOAT_EQ(object->ValueTo, 7.5f);
    EXPECT_FLOAT_EQ(object->Value, 7.5f);
    EXPECT_EQ(object->Decimals, 1);
}

}  // namespace
}  // namespace scene_test
