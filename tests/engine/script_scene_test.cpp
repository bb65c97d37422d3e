// Scene-wide commands run from assembled scripts.
#include <filesystem>

#include "engine/script_fixture.h"
#include "platform/media/wave_sound.h"
#include "platform/runtime/paths.h"
#include "platform/ui/application.h"
#include "platform/ui/screen.h"

namespace script_test {
namespace {

// The cursor state in ui::Screen and the sound recorder outlive a test, so this fixture puts them
// back; otherwise a hide count or clip rectangle left by one test would be seen by the next. The
// scripts draw the 10 x 8 picture CAR, written after the base fixture is set up.
class ScriptSceneTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        ui::Screen->Reset();
        WritePlainPicture("CAR", 10, 8, scene_test::RedColour);
    }
    void TearDown() override {
        // The callback set in PlayFlagsAndSilence refers to a local vector that is gone once the
        // test body returns, so it must not stay installed.
        media::SetSoundRecorder(nullptr);
        ui::Screen->Reset();
        ScriptTest::TearDown();
    }
};

TEST_F(ScriptSceneTest, DialogBoxResults) {
    ui::Application->SetTitle("Orvane");
    AppConfig.Set(CfgLanguage, "GB");
    const struct {
        int pressed;
        const char* result;
    } cases[] = {{ui::mrOk, "OK"}, {ui::mrYes, "YES"}, {ui::mrNo, "NO"}, {ui::mrCancel, "CANCEL"}};
    // A pass presets the pressed button in answer_, runs the script and reads the word it stored
    // in frame slot 0. The engine and the recorded boxes are cleared first, so a count of one
    // belongs to this pass alone.
    for (const auto& c : cases) {
        engine_.reset();
        shown_.clear();
        answer_ = c.pressed;
        Run("S01", "DialogBox \"In %LANG%?\",YESNOCANCEL -> 0\n");
        RunToEnd();
        ASSERT_EQ(shown_.size(), 1u);
        EXPECT_EQ(shown_[0].text, "In GB?");
        EXPECT_EQ(shown_[0].caption, "Orvane");
        EXPECT_EQ(Frame(), std::vector<std::string>{c.result});
    }
    // With option x nothing is shown and the answer is OK.
    engine_.reset();
    shown_.clear();
    OptionFlags = OPT_AUTO;
    Run("S01", "DialogBox \"Go?\",YESNO,5,6 -> 3\n");
    RunToEnd();
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(Frame(), std::vector<std::string>{"OK"});
    // The arguments 5,6 count from the form's corner, and the box is placed even when the option
    // keeps it from being shown.
    EXPECT_EQ(WinBox->Left(), form_->Left() + 5);
    // An open box raises the show count by one, as the next test sees; zero here means that the
    // boxes above gave it back.
    EXPECT_EQ(ui::Screen->CursorShowCount(), 0);
}

// One instruction runs per tick, so the box opens on the third tick and onBox_ runs nested inside
// that tick. The four ticks it drives move the picture 4 x 5 = 20 pixels, while the script offset
// stays put and BmpExist has to wait.
TEST_F(ScriptSceneTest, DialogBoxHoldsTheScriptWhileTheSceneAnimates) {
    TVTE& engine = Run("S01", "Bmp \"CAR\",0,0 @1/2\n"
                              "MoveX 200,5 @1/2\n"
                              "DialogBox \"Wait\",OK\n"
                              "BmpExist 1 -> 0\n");
    int offset = -1;
    int before = 0;
    int after = 0;
    onBox_ = [&] {
        EXPECT_EQ(engine.DialogOpen, 1);
        EXPECT_EQ(ui::Screen->CursorShowCount(), 1);
        offset = engine.Script->Offset();
        before = engine.FindObject(1, KindBmp)->X;
        Ticks(4);
        after = engine.FindObject(1, KindBmp)->X;
        EXPECT_EQ(engine.Script->Offset(), offset);
    };
    Ticks(3);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(after, before + 20) << "the tick animates while the box is open";
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(engine.DialogOpen, 0);
    // The box has closed, so this tick takes up the next instruction, BmpExist.
    Ticks(1);
    EXPECT_EQ(Frame(), std::vector<std::string>{"TRUE"});
}

TEST_F(ScriptSceneTest, PlayFlagsAndSilence) {
    WriteFile("SND/BEEP.WAV", "RIFF");
    std::vector<media::SoundCall> calls;
    media::SetSoundRecorder([&](const media::SoundCall& call) {
        calls.push_back(call);
        return true;
    });
    Run("S01", "Play \"BEEP\",LOOP\n");
    RunToEnd();
    EXPECT_EQ(WinBox->Silent, 1);
    engine_.reset();
    Run("S01", "Play \"BEEP\",ASYNC\nPlay \"BEEP\",STOP\nPlay \"BEEP\",9\nPlay \"..\\\\..\\\\BEEP\",SYNC\n");
    RunToEnd();
    EXPECT_EQ(WinBox->Silent, 0);
    // Five Play lines give three calls: LOOP, ASYNC and STOP. The argument 9 and the path that
    // climbs out with .. never reach the recorder. LOOP arrives as 9, which is the 1 of ASYNC plus
    // 8.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NE(calls[0].name.find("BEEP"), std::string::npos);
    EXPECT_EQ(calls[0].flags, 9u);
    EXPECT_EQ(calls[1].flags, 1u);
    EXPECT_EQ(calls[2].name, "") << "STOP names no sound";
}

TEST_F(ScriptSceneTest, CursorCommands) {
    form_->SetBounds(30, 40, 200, 150);
    // Blanks and letter case in a cursor name do not matter, and the unknown name POINTER leaves
    // the hourglass in place. Two hides and one show leave the count at -1.
    Run("S01", "Cursor \" hour Glass \"\n"
               "Cursor \"POINTER\"\n"
               "HideCursor\nHideCursor\nShowCursor\n"
               "ClipCursor 5,6,50,60\n"
               "CursorPos 40,50\n");
    RunToEnd();
    EXPECT_EQ(ui::Screen->Cursor(), -11);
    EXPECT_EQ(ui::Screen->CursorShowCount(), -1);
    EXPECT_TRUE(ui::Screen->CursorClipped());
    // ClipCursor takes left, top, width and height relative to the form at 30,40: 30 + 5 = 35, 40
    // + 6 = 46, 35 + 50 = 85 and 46 + 60 = 106. CursorPos adds no form offset to its 40,50.
    EXPECT_EQ(ui::Screen->CursorClip(), ui::Rect(35, 46, 85, 106));
    EXPECT_EQ(ui::Screen->CursorPos().X, 40);
    EXPECT_EQ(ui::Screen->CursorPos().Y, 50);
    engine_.reset();
    Run("S01", "ClipCursor 0\nCursor \"arrow\"\n");
    RunToEnd();
    EXPECT_FALSE(ui::Screen->CursorClipped());
    EXPECT_EQ(ui::Screen->Cursor(), -2);
}

TEST_F(ScriptSceneTest, ClearingSwappingAndExistence) {
    // Object 2 goes by Clear and object 3 by ClearAllMask, because Mask was applied to it; object
    // 1 has no mask and stays. Swapping with the absent id 9 reports one message and the script
    // goes on.
    TVTE& engine = Run("S01", "Bmp \"CAR\",0,0 @1/2\nBmp \"CAR\",0,0 @2/2\nBmp \"CAR\",0,0 @3/2\n"
                              "Swap 1,3\nSwap 1,9\n"
                              "Clear @2/2\nBmpExist 2 -> 0\nBmpExist 3 -> 1\n"
                              "Mask 0 @3/2\nClearAllMask\nBmpExist 3 -> 2\n");
    RunToEnd();
    EXPECT_EQ(Frame(), (std::vector<std::string>{"FALSE", "TRUE", "FALSE"}));
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, "missing 9/Swap/S01/0");
    EXPECT_EQ(engine.ZOrder[KindBmp].Count, 1u);
    // The order list holds positions, not ids: the remaining object 1 sits at position 0.
    EXPECT_EQ(engine.ZOrder[KindBmp].Items[0], 0);

    WriteScript("S02", "Swap 1,1\nClearAllBmp\nBmp \"CAR\",0,0 @7/2\n");
    // S02 opens on the same engine, so ClearAllBmp has the object left by S01 to remove.
    engine.Open("S02", -1);
    RunToEnd();
    EXPECT_EQ(engine.FindIndex(7, KindBmp), 0) << "the kind starts again at position 0";
    EXPECT_EQ(engine.ObjectIds[KindBmp].Count, 1u);
}

TEST_F(ScriptSceneTest, SwapExchangesTheDrawingOrderOnly) {
    TVTE& engine = Run("S01", "Bmp \"CAR\",1,2 @1/2\nBmp \"CAR\",3,4 @2/2\nSwap 1,2\n");
    RunToEnd();
    EXPECT_EQ(engine.ZOrder[KindBmp].Items[0], 1);
    EXPECT_EQ(engine.ZOrder[KindBmp].Items[1], 0);
    EXPECT_EQ(engine.FindObject(1, KindBmp)->X, 1);
}

TEST_F(ScriptSceneTest, ShowAndHideMasks) {
    TVTE& engine = Run("S01", "Bmp \"CAR\",0,0 @1/2\nMask 2 @1/2\nHideMask\n");
    RunToEnd();
    Ticks(2);
    // The pointer is read again after S02 opens, which relies on the object staying in place
    // across Open.
    const Sprite* lamp = engine.FindObject(1, KindBmp);
    EXPECT_EQ(lamp->Visible, 0);
    EXPECT_EQ(lamp->Daemon, 0);
    EXPECT_EQ(engine.Animated[KindBmp].Count, 0u);
    WriteScript("S02", "ShowMask\n");
    engine.Open("S02", -1);
    RunToEnd();
    Ticks(2);
    EXPECT_EQ(lamp->Visible, 1);
}

TEST_F(ScriptSceneTest, ReadMessagePaths) {
    WriteCatalogue("MSG/GB/S01.MSG", {"zero", "own one"});
    WriteCatalogue("MSG/GB/OTHER.MSG", {"zero", "other one"});
    // A readable catalogue beside the program folder, named from the script by climbing out.
    orv_test::TempFolder outside;
    msgc::CatalogueSpec spec;
    spec.texts = {"zero", "outside one"};
    outside.Write("OUT.MSG", msgc::BuildCatalogue(spec));
    // From MSG\GB, two steps up reach the program folder and the third its parent, where the other
    // temporary folder lies. The doubled escapes leave two backslashes in the script text.
    const std::string climb =
        "..\\\\..\\\\..\\\\" + std::filesystem::path(outside.Host()).filename().string() + "\\\\OUT";
    Run("S01", "ReadMessage 1 -> 0\n"
               "ReadMessage 1,\"OTHER\" -> 1\n"
               "ReadMessage 1,\"MISSING\" -> 1\n"
               "ReadMessage 1,\"" +
                   climb + "\" -> 1\n");
    RunToEnd();
    // A missing or refused catalogue stores nothing and shows no box, so slot 1 keeps the text
    // from OTHER through the last two reads.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"own one", "other one"}));
    EXPECT_TRUE(shown_.empty());

    // The same name is read once its folder is allowed, so only the confinement kept it out.
    rt::AddAllowedRoot(outside.Win());
    engine_.reset();
    Run("S02", "ReadMessage 1,\"" + climb + "\" -> 0\n");
    RunToEnd();
    // The allowed folders are shared state, so the extra one is withdrawn before another test
    // runs.
    rt::ResetAllowedRoots();
    EXPECT_EQ(Frame(), std::vector<std::string>{"outside one"});
}

TEST_F(ScriptSceneTest, ExpandVars) {
    TVTE& engine = MakeEngine();
    AppConfig.Set(CfgDirectory, "LONGFOLDER");
    // The language value is itself a variable name, which shows the order of replacement: %LANG%
    // first, then %DIR% in the result.
    AppConfig.Set(CfgLanguage, "%DIR%");
    EXPECT_EQ(engine.ExpandVars("AVI\\%DIR%X.AVI"), "AVI\\LONGFOLDERX.AVI");
    EXPECT_EQ(engine.ExpandVars("%DIR%-%DIR%"), "LONGFOLDER-%DIR%") << "first occurrence only";
    EXPECT_EQ(engine.ExpandVars("%LANG%"), "LONGFOLDER") << "later names are found in replaced text";
    EXPECT_EQ(engine.ExpandVars("%dir%"), "%dir%");
    AppConfig.Set(CfgDirectory, std::string(2000, 'd').c_str());
    EXPECT_EQ(engine.ExpandVars("%DIR%").size(), 1023u);
    EXPECT_EQ(engine.SysVar(15), "");
    EXPECT_EQ(engine.SysVar(16), "");
    // StripChar edits its argument in place, so it needs a writable array rather than a literal.
    char text[] = " a b  c ";
    EXPECT_STREQ(StripChar(text, ' '), "abc");
}

}  // namespace
}  // namespace script_test
