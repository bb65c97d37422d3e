// Opening scripts, control keywords, calls and the end of a script.
#include <algorithm>

#include "engine/script_fixture.h"
#include "foundation/logerr.h"

namespace script_test {
namespace {

// Appends "FALSE" to the frame: a mark that an instruction ran.
constexpr const char* Mark = "BmpExist 1 -> 99\n";

// Counts how often Mark ran. A script measured this way must not create Bmp 1, because BmpExist
// would then answer TRUE and the mark would go uncounted.
int Marks(const std::vector<std::string>& frame) {
    int n = 0;
    for (const std::string& text : frame) n += text == "FALSE" ? 1 : 0;
    return n;
}

// Control flow is judged by what a script leaves behind: the texts in its frames, the boxes in
// shown_ and the WM_SCENEDONE messages received by the form. An instruction takes one tick here,
// so Ticks can stop a script at a chosen place, while the limit of RunToEnd turns an endless
// script into a failed check instead of a hang.
class ScriptFlowTest : public ScriptTest {};

// If jumps when the texts differ, and selectors 401, 402 and 403 read the first three texts of the
// frame. In the Loop 0 case the frame holds OK, FALSE after one pass: 402 matches, 403 has no text
// yet and differs, so control returns to top. The second pass fills 403 and falls through to GoTo,
// which makes two marks.
TEST_F(ScriptFlowTest, ControlKeywords) {
    const struct {
        const char* title;
        std::string source;
        int marks;
    } cases[] = {
        {"If ignores case", "DialogBox \"a\",OK -> 0\nIf 401,\"ok\",skip\n" + std::string(Mark) + "skip:\n", 1},
        {"If jumps on a difference", "DialogBox \"a\",OK -> 0\nIf 401,\"NO\",skip\n" + std::string(Mark) + "skip:\n",
         0},
        {"selector 150 reads empty", "If 150,\"\",skip\n" + std::string(Mark) + "skip:\n", 1},
        {"Loop 3 runs three times", "top:\nLoop 3,done\n" + std::string(Mark) + "EndLoop top\ndone:\n", 3},
        {"nested loops",
         "outer:\nLoop 2,out\ninner:\nLoop 3,in\n" + std::string(Mark) + "EndLoop inner\nin:\nEndLoop outer\nout:\n",
         6},
        {"Loop 0 runs until a jump leaves",
         "DialogBox \"a\",OK -> 0\ntop:\nLoop 0,done\n" + std::string(Mark) +
             "If 402,\"FALSE\",top\nIf 403,\"FALSE\",top\nGoTo done\ndone:\n",
         2},
        {"GoTo out of range is refused", "GoTo 30000\n" + std::string(Mark), 1},
        {"Exit ends the script", "Exit\n" + std::string(Mark), 0},
        {"Symbol ends the script", "Symbol\n" + std::string(Mark), 0},
        // A matched case leaves CaseMatched set, so the next Switch's first case runs too.
        {"Switch then a second Switch",
         "DialogBox \"a\",OK -> 0\nSwitch\nCase 401,\"OK\",c2\n" + std::string(Mark) +
             "EndCase e1\nc2:\nCase 401,\"NO\",e1\ne1:\nEndSwitch\nSwitch\nCase 401,\"NO\",d2\n" + std::string(Mark) +
             "EndCase e2\nd2:\ne2:\nEndSwitch\n",
         2},
        {"GoTo clears CaseMatched",
         "DialogBox \"a\",OK -> 0\nCase 401,\"OK\",x\nGoTo g\ng:\nCase 401,\"NO\",x\n" + std::string(Mark) + "x:\n", 0},
    };
    // With this flag DialogBox puts OK into the frame without showing a box, so shown_ has to stay
    // empty in each case.
    OptionFlags = OPT_AUTO;
    for (const auto& c : cases) {
        // Run reuses an engine that exists. Dropping it gives each case a new one, so a
        // CaseMatched left set by one script cannot decide the next.
        engine_.reset();
        Run("S01", c.source);
        RunToEnd();
        EXPECT_EQ(Marks(Frame()), c.marks) << c.title;
        EXPECT_TRUE(shown_.empty()) << c.title;
    }
}

// Six Loop instructions open before the first EndLoop. Levels l0 to l4 take the five places and l5
// is refused, which the box reports as number 6.
TEST_F(ScriptFlowTest, LoopsNestFiveDeepAndNoMore) {
    std::string source;
    for (int level = 0; level < 6; ++level)
        source += "l" + std::to_string(level) + ":\nLoop 1,e" + std::to_string(level) + "\n";
    source += Mark;
    // The sixth is refused; its body runs once and leaves by a jump.
    source += "GoTo e5\ne5:\n";
    // Closes the loops innermost first, from l4 down to l0, the reverse of the order in which they
    // were opened.
    for (int level = 4; level >= 0; --level)
        source += "EndLoop l" + std::to_string(level) + "\ne" + std::to_string(level) + ":\n";
    Run("S01", source);
    RunToEnd();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, "too many 6/Loop/S01/0");
    // A refused Loop must leave no key behind, and each accepted one must give its key back when
    // its count is used up.
    EXPECT_EQ(engine_->LoopKeys.Count, 0u);
}

// One engine serves all steps and the form's messages are not cleared, so the SceneDone count is
// cumulative and grows by one with each Open.
TEST_F(ScriptFlowTest, NamesAndEndsOfScripts) {
    TVTE& engine = MakeEngine();
    // A name that ends in a dash loads no script: the scene is done at once, without a box and
    // with the timer off.
    engine.Open("S-", -1);
    EXPECT_EQ(SceneDone(), 1);
    EXPECT_FALSE(engine.Timer->Enabled());

    engine.Open("NONE", -1);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, "no script PROD\\LDE\\NONE");
    EXPECT_EQ(shown_[0].caption, "Scene error");
    EXPECT_EQ(SceneDone(), 2);
    // Further ticks must not report the failed scene a second time.
    Ticks(3);
    EXPECT_EQ(SceneDone(), 2);

    // An extension is dropped; a folder is kept.
    WriteScript("EMPTY", "");
    // Open only loads and starts the timer. Even an empty script needs a tick to reach its end, so
    // SceneDone changes after Ticks.
    engine.Open("EMPTY.LDE", -1);
    EXPECT_TRUE(engine.Timer->Enabled());
    Ticks(1);
    EXPECT_EQ(SceneDone(), 3);
    EXPECT_FALSE(engine.Timer->Enabled());
    engine.Open("PROD\\LDE\\EMPTY.TXT", -1);
    Ticks(1);
    EXPECT_EQ(SceneDone(), 4);
    EXPECT_EQ(shown_.size(), 1u);

    // Directory= stands before a bare name.
    AppConfig.Set(CfgDirectory, "D1");
    // The setting is put before the name without a separator: D1 and S01 give D1S01 in the same
    // script folder.
    WriteScript("D1S01", "");
    engine.Open("S01", -1);
    Ticks(1);
    EXPECT_EQ(SceneDone(), 5);
    // Still only the box for NONE, so the three later opens all found their file.
    EXPECT_EQ(shown_.size(), 1u);
}

TEST_F(ScriptFlowTest, SceneDoneOncePerScriptWhileDaemonsAnimate) {
    WritePlainPicture("LAMP", 4, 4, scene_test::RedColour);
    TVTE& engine = Run("S01", "Bmp \"LAMP\",1,1 @5/2\nMask 2 @5/2\n");
    Ticks(5);
    // Two instructions are over well before the fifth tick, so a message repeated on later ticks
    // would show here.
    EXPECT_EQ(SceneDone(), 1);
    EXPECT_TRUE(engine.Timer->Enabled()) << "the blinking goes on";
    engine.Open("NEXT-", -1);
    Ticks(5);
    EXPECT_EQ(SceneDone(), 2);
}

TEST_F(ScriptFlowTest, TopLevelOpenStartsClean) {
    OptionFlags = OPT_AUTO;
    // The first script is left inside a call and a loop.
    WriteScript("SUB", "top:\nLoop 5,done\nSuspend 100\nEndLoop top\ndone:\n");
    TVTE& engine = Run("S01", "DialogBox \"a\",OK -> 0\nCall \"SUB\"\n");
    // Four ticks run DialogBox, Call, then Loop and Suspend inside SUB, which leaves one open call
    // and one open loop.
    Ticks(4);
    ASSERT_EQ(engine.CallStack.Count, 1u);
    ASSERT_EQ(engine.LoopKeys.Count, 1u);
    WriteScript("S02", Mark);
    engine.Open("S02", -1);
    EXPECT_EQ(engine.CallStack.Count, 0u);
    EXPECT_EQ(engine.LoopKeys.Count, 0u);
    EXPECT_TRUE(Frame(1).empty());
    RunToEnd();
    // The OK that the first script put into this frame is gone, so Open emptied it.
    EXPECT_EQ(Frame(), std::vector<std::string>{"FALSE"});
    // The abandoned S01 reports nothing; the one message belongs to S02.
    EXPECT_EQ(SceneDone(), 1);
}

// A called script writes to the frame of its own depth, and its caller continues with the frame it
// had. Results are appended in the order they arise: the numbers 4 and 5 after the arrows do not
// choose the position. Returning from a call posts no WM_SCENEDONE.
TEST_F(ScriptFlowTest, CallsReturnWithTheirFramesIsolated) {
    OptionFlags = OPT_AUTO;
    WriteScript("SUB2", "DialogBox \"c\",OK -> 0\nBmpExist 1 -> 1\n");
    WriteScript("SUB1", "BmpExist 1 -> 0\nCall \"SUB2\"\nDialogBox \"b\",OK -> 5\n");
    TVTE& engine = Run("S01", "DialogBox \"a\",OK -> 0\nCallBack \"SUB1\"\nBmpExist 1 -> 4\n");
    RunToEnd();
    EXPECT_EQ(Frame(0), (std::vector<std::string>{"OK", "FALSE"}));
    EXPECT_EQ(Frame(1), (std::vector<std::string>{"FALSE", "OK"}));
    EXPECT_EQ(Frame(2), (std::vector<std::string>{"OK", "FALSE"}));
    EXPECT_EQ(SceneDone(), 1);
    EXPECT_EQ(engine.CallStack.Count, 0u);
    Ticks(5);
    EXPECT_EQ(SceneDone(), 1);
}

TEST_F(ScriptFlowTest, MissingCalledScriptIsReportedAndResumesNothing) {
    Run("S01", std::string("Call \"NOPE\"\n") + Mark);
    RunToEnd();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, "no script PROD\\LDE\\NOPE");
    // The caller goes on with its next instruction in frame 0, and does so once.
    EXPECT_EQ(Marks(Frame()), 1);
    EXPECT_EQ(SceneDone(), 1);
}

TEST_F(ScriptFlowTest, CallsNestFourDeep) {
    // Each level marks its frame and calls itself.
    Run("REC", std::string(Mark) + "Call \"REC\"\n");
    RunToEnd();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, "too many 5/Call/REC/0");
    // The refused fifth call ends the deepest REC, then the callers return one by one. Call is
    // their last instruction, so no frame gets a second mark.
    for (int depth = 0; depth < CallDepths; ++depth) EXPECT_EQ(Marks(Frame(depth)), 1) << depth;
    EXPECT_EQ(SceneDone(), 1);
}

TEST_F(ScriptFlowTest, InvalidAndTruncatedCodeIsRunError1) {
    const struct {
        std::string bytes;
        const char* box;
    } cases[] = {
        {std::string("\x10\x27", 2), "opcode /10000/S01/7"},  // no such opcode
        {std::string("\x00\x00\xff\xff\x07\x00"
                     "A",
                     7),
         "opcode Bmp/0/S01/7"},                        // cut inside
        {std::string("\x05", 1), "opcode /-1/S01/7"},  // a single byte
    };
    for (const auto& c : cases) {
        engine_.reset();
        shown_.clear();
        WriteScript("HEAD", "Numline 7\n");
        // These four bytes set the line number that closes each expected box. Codes are stored low
        // byte first: 10 27 is 0x2710, the 10000 in the first box. A lone byte is too short for a
        // code and is reported as -1.
        WriteFile("PROD/LDE/S01", std::string("\xfa\x03\x07\x00", 4) + c.bytes);
        TVTE& engine = MakeEngine();
        engine.Open("S01", -1);
        RunToEnd();
        ASSERT_EQ(shown_.size(), 1u) << c.box;
        EXPECT_EQ(shown_[0].text, c.box);
        EXPECT_FALSE(shown_[0].timerRunning) << "the box pauses the timer";
        EXPECT_EQ(SceneDone(), 1);
        // The form outlives the engine, so its messages must be cleared for the next case to count
        // from zero.
        form_->received.clear();
    }
}

TEST_F(ScriptFlowTest, ErrorBoxRestoresTheTimer) {
    TVTE& engine = Run("S01", "Hide @9/2\nSuspend 10\n");
    Ticks(1);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, "missing 9/Hide/S01/0");
    EXPECT_FALSE(shown_[0].timerRunning);
    // Only Hide has run, and Suspend still waits its turn, so the script has not ended and the
    // timer must be on again after the box.
    EXPECT_TRUE(engine.Timer->Enabled());
}

TEST_F(ScriptFlowTest, SuspendHoldsTheScriptForItsTicks) {
    TVTE& engine = Run("S01", std::string("Suspend 20\n") + Mark);
    Ticks(1);  // Suspend runs at 50 ms: wake-up at 1050 ms
    int ticks = 0;
    while (Marks(Frame()) == 0 && ticks < 100) {
        Ticks(1);
        ++ticks;
    }
    // Twenty ticks of 50 ms reach 1050 ms exactly, which still counts as waiting. The 21st, at
    // 1100 ms, is the first one past it.
    EXPECT_EQ(ticks, 21) << "the first tick after 1000 ms runs the next instruction";
    EXPECT_EQ(engine.WakeTick, 0u);
}

TEST_F(ScriptFlowTest, SuspendWakesAcrossTheTickCountWrap) {
    TVTE& engine = Run("S01", std::string("Suspend 2\n") + Mark);
    // The clock stands 40 ms before the largest 32-bit count, so one 50 ms advance carries it past
    // the wrap to 0.
    rt::SetManualNow(int64_t(0xFFFFFFFF) - 40);
    Ticks(1);
    // A WakeTick of 0 means that no wait is pending, so this shows that Suspend has run.
    ASSERT_NE(engine.WakeTick, 0u);
    // Suspend 2 lasts 100 ms, which two ticks fill; the third runs the mark.
    Ticks(3);
    EXPECT_EQ(Marks(Frame()), 1);
}

TEST_F(ScriptFlowTest, TimerZeroStopsTheEngineUntilReset) {
    TVTE& engine = Run("S01", std::string("Timer 0\n") + Mark);
    Ticks(10);
    EXPECT_EQ(engine.Timer->Interval(), 0u);
    EXPECT_EQ(Marks(Frame()), 0);
    engine.Reset();
    EXPECT_EQ(engine.Timer->Interval(), 50u);
}

TEST_F(ScriptFlowTest, TraceLines) {
    WritePlainPicture("CAR", 4, 4, scene_test::RedColour);
    OptionFlags = OPT_TRACE;
    TLogerr log(folder_ + "/TRACE.LOG", 0x0b);
    TVTE& engine = MakeEngine();
    // Set before Run, which reuses this engine, so that the log also catches the opening line.
    engine.Log = &log;
    Run("S01", "Numline 3\n"
               "Bmp \"CAR\",1,2 @5/2\n"
               "MoveX 9,1 @5/2\n"
               "Zoom 1.5 @5/2\n"
               "If 200,\"gb\",0\n"
               "Sync\n"
               "Hide @6/2\n");
    RunToEnd();
    // The log is a local and dies before the fixture drops the engine, so the engine must let go
    // of it first.
    engine.Log = nullptr;
    std::vector<std::string> lines;
    log.Close();
    std::ifstream written(folder_ + "/TRACE.LOG");
    for (std::string line; std::getline(written, line);)
        if (line.rfind("LDE#", 0) == 0) lines.push_back(line);
    const std::vector<std::string> wanted = {
        "LDE# open S01 @ -1",
        "LDE# read S01 @ 0",
        "LDE# ##Numline ( 3), param 1",
        "LDE# read S01 @ 4",
        "LDE# 5.Bmp ( CAR 1 2), param 3 (new object)",
        "LDE# read S01 @ 26",
        "LDE# 5.MoveX ( 9 1), param 2 (sync 1, daemon 0)",
    };
    ASSERT_GE(lines.size(), wanted.size() + 3);
    for (size_t i = 0; i < wanted.size(); ++i) EXPECT_EQ(lines[i], wanted[i]);
    // The moving object's next command is read, refused, and read again once the scene is
    // ready, without a parameter line in between.
    size_t reads = 0;
    size_t i = wanted.size();
    while (i < lines.size() && lines[i] == "LDE# read S01 @ 42") ++reads, ++i;
    EXPECT_EQ(reads, 2u);
    ASSERT_LT(i, lines.size());
    EXPECT_EQ(lines[i], "LDE# 5.Zoom ( 1.5), param 1 (sync 1, daemon 0)");
    // Selector 200 reads the language set in SetUp, and the comparison ignores case. The line is
    // searched for because its place is not fixed by this test.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "LDE# sval:gb data:GB"), lines.end());
    EXPECT_EQ(lines[lines.size() - 2], "LDE# **error** missing 6/Hide/S01/3 (errno 15, function 9) @ 3 (id 6/)");
    EXPECT_EQ(lines.back(), "LDE# read S01 @ 77");
}

}  // namespace
}  // namespace script_test
