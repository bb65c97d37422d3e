// Object commands run from assembled scripts.
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QWidget>

#include "engine/script_fixture.h"
#include "platform/ui/image.h"
#include "platform/ui/menus.h"
#include "platform/ui/panel.h"
#include "platform/ui/track_bar.h"

namespace script_test {
namespace {

// Runs object commands on two pictures and reads the resulting Sprite fields and engine lists.
// ObjectIds holds ids, while ZOrder, Animated and GaugeObjects hold indexes into it, so index 0
// usually means object 1 in these tests.
class ScriptObjectTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        WritePlainPicture("CAR", 10, 8, scene_test::RedColour);
        // The height of 100 is the base of the numbers in the size tests.
        WritePlainPicture("BOX", 6, 100, scene_test::BlueColour);
    }
    Sprite* Bmp(int id) { return engine_->FindObject(id, KindBmp); }
    // Copies just the entries in use, up to Count, so that a list can be compared with a vector.
    std::vector<int> List(const TArray<int>& list) const {
        return std::vector<int>(list.Items, list.Items + list.Count);
    }
};

TEST_F(ScriptObjectTest, CreatingRegistersAndReports) {
    TVTE& engine = Run("S01",
                       "Bmp \"CAR\",10,20 @100/2\n"
                       "Bmp \"CAR\",1,1 @100/2\n"   // the id exists
                       "Bmp \"NONE\",0,0 @101/2\n"  // no picture: the object stays without image
                       "Clear @100/2\n"
                       "Bmp \"BOX\",-3,4 @102/2\n");  // takes the freed entry
    RunToEnd();
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_EQ(shown_[0].text, "duplicate CAR/100/Bmp/S01/0");
    EXPECT_EQ(shown_[1].text, "no picture BMP\\NONE.BMP");
    // Object 100 had entry 0 and 101 had entry 1. Clear freed entry 0 and 102 took it, so the ids
    // are no longer in order of creation.
    EXPECT_EQ(List(engine.ObjectIds[KindBmp]), (std::vector<int>{102, 101}));
    // The drawing order goes by creation, not by entry: 101 at index 1 comes first, and the newer
    // 102 at index 0 follows.
    EXPECT_EQ(List(engine.ZOrder[KindBmp]), (std::vector<int>{1, 0}));
    Sprite* box = Bmp(102);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Kind, KindBmp);
    EXPECT_STREQ(box->Script, "S01");
    // A minus sign before the position makes the object hidden: -3 is stored as 3 with Visible 0.
    EXPECT_EQ(box->X, 3);
    EXPECT_EQ(box->Visible, 0);
    ASSERT_NE(box->Image, nullptr);
    EXPECT_EQ(box->Image->Parent(), form_);
    EXPECT_EQ(Bmp(101)->Image, nullptr);
    EXPECT_EQ(SceneParent, form_);
}

TEST_F(ScriptObjectTest, TheHundredAndFirstObjectIsRefused) {
    std::string source;
    for (int id = 1; id <= 101; ++id) source += "Bmp \"CAR\",0,0 @" + std::to_string(id) + "/2\n";
    TVTE& engine = Run("S01", source);
    RunToEnd(300);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, "too many 100/Bmp/S01/0");
    EXPECT_EQ(engine.ObjectIds[KindBmp].Count, 100u);
    // The refused object is not registered, so the count stays at 100 and its id cannot be found.
    EXPECT_EQ(engine.FindIndex(101, KindBmp), -1);
}

TEST_F(ScriptObjectTest, WaitsForMotion) {
    // A moving object holds the next command on it; a blinking one never holds.
    TVTE& engine = Run("S01", "Bmp \"CAR\",0,0 @1/2\n"
                              "Bmp \"BOX\",0,0 @2/2\n"
                              "Mask 2 @2/2\n"
                              "MoveTo 20,0,5 @1/2\n"
                              "Ident \"B\" @2/2\n"
                              "Ident \"A\" @1/2\n");
    // Five ticks run the first five instructions. The move covers 20 in steps of 5 and is still
    // under way, so the last Ident has to wait.
    Ticks(5);
    EXPECT_STREQ(Bmp(2)->Ident, "B") << "the daemon did not hold";
    EXPECT_STREQ(Bmp(1)->Ident, "") << "still moving";
    int ticks = 0;
    while (Bmp(1)->Ident[0] == '\0' && ticks < 20) {
        Ticks(1);
        ++ticks;
    }
    EXPECT_EQ(Bmp(1)->X, 20);
    EXPECT_EQ(ticks, 3) << "the move's remaining ticks, then the command";
    // The list holds indexes: 1 is the blinking object 2. Object 1, at index 0, left the list when
    // its move ended.
    EXPECT_EQ(List(engine.Animated[KindBmp]), std::vector<int>{1});
}

TEST_F(ScriptObjectTest, SyncWaitsForEveryBmp) {
    Run("S01", "Bmp \"CAR\",0,0 @1/2\n"
               "Bmp \"BOX\",0,0 @2/2\n"
               "MoveX 30,5 @1/2\n"
               "Sync\n"
               "BmpExist 2 -> 0\n");
    // Without waiting, all five instructions would be through after five ticks. The empty frame
    // after six shows that Sync holds BmpExist, although object 2 itself is at rest.
    Ticks(6);
    EXPECT_TRUE(Frame().empty());
    Ticks(3);
    EXPECT_EQ(Frame(), std::vector<std::string>{"TRUE"});
    EXPECT_EQ(Bmp(1)->X, 30);
}

TEST_F(ScriptObjectTest, OtherKindsMoveAndResizeAtOnce) {
    TVTE& engine = Run("S01", "MoveTo 40,60,5 @450/1\nHeight 12,3 @450/1\nBmpExist 1 -> 0\n");
    // Three ticks for three instructions: neither the move nor the new height delays the command
    // after it, and the panel already has its final place. A Bmp would take steps of 5 to get
    // there.
    Ticks(3);
    EXPECT_EQ(engine.PanelObject()->X, 40);
    EXPECT_EQ(panel_->Top(), 60);
    EXPECT_EQ(panel_->Height(), 12);
    EXPECT_EQ(Frame(), std::vector<std::string>{"FALSE"});
}

// Restore returns to the picture's own size, here 6 by 100, whatever SetHeight did before. For
// Flat the top is 100 and the height 100, so the bottom edge is at 200; a height of 30 puts the
// target top at 200 - 30 = 170, and the height shrinks by 5 a step.
TEST_F(ScriptObjectTest, SizesAndRestore) {
    Run("S01", "Bmp \"BOX\",0,100 @1/2\n"
               "Bmp \"BOX\",0,0 @2/2\n"
               "SetHeight 40 @1/2\n"
               "Restore @1/2\n"
               "Restore @2/2\n"
               "Bmp \"BOX\",0,100 @3/2\n"
               "Flat 30,5 @3/2\n");
    RunToEnd();
    EXPECT_EQ(Bmp(1)->Height, 100);
    EXPECT_EQ(Bmp(2)->Height, 100) << "a size never set stays";
    EXPECT_EQ(Bmp(2)->Width, 6);
    EXPECT_EQ(Bmp(3)->TargetY, 170) << "Flat keeps the bottom edge";
    EXPECT_EQ(Bmp(3)->SpeedHeight, -5);
}

TEST_F(ScriptObjectTest, NumericDisplays) {
    TVTE& engine = Run("S01", "Bmp \"CAR\",0,0 @1/2\nMetrixLin 0,100,1,10,2 @1/2\n"
                              "Bmp \"CAR\",0,0 @2/2\nMetrixLin 5,5,0,10,1 @2/2\n"
                              "Bmp \"CAR\",0,0 @3/2\nMetrixExp 0,10,0,0,1 @3/2\n"
                              "Bmp \"CAR\",0,0 @4/2\nAlea 9,3,0,2 @4/2\n"
                              "Ident \"12\" @1/2\nIdent \"17\" @2/2\nIdent \"-\" @3/2\n"
                              "ReadMetrixValue 1,2 @1/2 -> 0\n"
                              "ReadMetrixValue 2,3 @1/2 -> 1\n"
                              "ReadMetrixValue 2,9 @1/2 -> 2\n");
    Ticks(12);
    // The step is 200 / 30, about 6.67, so the range of 100 is covered in 15 steps.
    EXPECT_NEAR(Bmp(1)->ValueStep, 2.0f * 100 / 30, 1e-4);
    RunToEnd(400);
    EXPECT_FLOAT_EQ(Bmp(1)->Value, 100.0f);
    EXPECT_EQ(Bmp(1)->ValueWidth, 5);
    EXPECT_EQ(Bmp(1)->Motion, 35);
    // Start and end are both 5, yet the step is 1 and not 0.
    EXPECT_FLOAT_EQ(Bmp(2)->ValueStep, 1.0f);
    EXPECT_FLOAT_EQ(Bmp(3)->ValueStep, 0.0f);
    EXPECT_FLOAT_EQ(Bmp(3)->Value, 10.0f) << "a step of 0 shows the end at once";
    // The bounds were given as 9, 3 and are stored in ascending order.
    EXPECT_FLOAT_EQ(Bmp(4)->AleaMin, 3.0f);
    EXPECT_FLOAT_EQ(Bmp(4)->AleaMax, 9.0f);
    EXPECT_EQ(Bmp(4)->Daemon, 1);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"5", "0"}));
    // The third read names object 9, which does not exist: it shows a box, adds no text to the
    // frame and is not counted.
    EXPECT_EQ(engine.ReadCount, 2);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, "missing 9/ReadMetrixValue/S01/0");
}

TEST_F(ScriptObjectTest, AnObjectIsAnimatedOnce) {
    TVTE& engine = Run("S01", "Bmp \"CAR\",0,0 @1/2\nMask 2 @1/2\nMask 3 @1/2\nMask 4 @1/2\n");
    RunToEnd();
    // Each Mask starts an animation on the same object, but its index 0 is entered only the first
    // time.
    EXPECT_EQ(List(engine.Animated[KindBmp]), std::vector<int>{0});
}

TEST_F(ScriptObjectTest, ColourAndOutOfTableOperands) {
    Run("S01", "Bmp \"CAR\",0,0 @1/2\nColor GREEN @1/2\nColor 9 @1/2\n");
    RunToEnd();
    // Color 9 lies outside the table and leaves the green in place.
    EXPECT_EQ(Bmp(1)->Color, 0xFF00);
    // The picture was plain red, so this shows that the bitmap itself is repainted and not just
    // the Color field changed.
    EXPECT_EQ(Bmp(1)->Bitmap->Canvas()->GetPixel(3, 3), ui::RGB(0, 255, 0));
}

// The menu comes from two catalogue texts. The first gives the hint, without the part after the
// colon, and the default item. The second gives one item per line after its first line, which is
// passed over. First:CAR becomes the caption First with the CAR picture, while a line that begins
// with a colon is kept whole as the caption.
TEST_F(ScriptObjectTest, TagBuildsThePopupMenu) {
    WriteCatalogue("MSG/GB/LAMP.MSG", {"Lamp:3", "skipped\nFirst:CAR\nSecond\n:Third"});
    for (uint32_t options : {0u, OPT_DEBUG}) {
        engine_.reset();
        OptionFlags = options;
        Run("S01", "Bmp \"CAR\",0,0 @1/2\nTag \"LAMP\" @1/2\n");
        RunToEnd();
        const Sprite* lamp = Bmp(1);
        ASSERT_NE(lamp, nullptr);
        EXPECT_STREQ(lamp->Tag, "LAMP");
        EXPECT_STREQ(lamp->Hint, "Lamp");
        ui::TMenuItem* items = lamp->Image->PopupMenu()->Items();
        ASSERT_EQ(items->Count(), 6);
        EXPECT_EQ(items->Items(0)->Caption(), "LAMP:3");
        // The tag item is present with both option values and only its visibility changes, so the
        // positions of the other items stay the same.
        EXPECT_EQ(items->Items(0)->Visible(), options == OPT_DEBUG);
        EXPECT_EQ(items->Items(1)->Caption(), "Lamp");
        EXPECT_TRUE(items->Items(1)->Default());
        EXPECT_TRUE(items->Items(2)->IsLine());
        EXPECT_EQ(items->Items(3)->Caption(), "First");
        EXPECT_EQ(items->Items(3)->Bitmap()->Width(), 10);
        EXPECT_EQ(items->Items(4)->Caption(), "Second");
        EXPECT_EQ(items->Items(5)->Caption(), ":Third");
        // Choosing the first line's item reports entry 1.
        items->Items(3)->Click();
        // Two items and a separator stand before the first line's item, so position 3 reports
        // entry 1.
        EXPECT_EQ(lamp->Image->Tag(), 1);
        EXPECT_EQ(form_->Count(WM_SCENECLICK), 1);
        form_->received.clear();
    }
}

TEST_F(ScriptObjectTest, AMovedObjectsControlFollowsItAndTakesClicksWhereItNowIs) {
    WriteCatalogue("MSG/GB/LAMP.MSG", {"Lamp", "skipped\nOpen\nClose"});
    form_->Show();
    for (const char* move : {"MoveTo 20,12,5", "MoveX 20,5", "MoveY 12,5"}) {
        SCOPED_TRACE(move);
        engine_.reset();
        // Clears the clicks of the previous move, so that exactly one is expected for each.
        form_->received.clear();
        Run("S01", std::string("Bmp \"CAR\",2,3 @1/2\nTag \"LAMP\" @1/2\n") + move + " @1/2\nSync\n");
        Sprite* lamp = nullptr;
        // Written out in place of RunToEnd because control and object must agree after each tick
        // of the move, not just at its end. Sync keeps the script alive until the move is over.
        for (int tick = 0; tick < 30 && engine_->Ended == 0; ++tick) {
            Ticks(1);
            lamp = Bmp(1);
            // No object exists until the first instruction has run.
            if (lamp == nullptr || lamp->Image == nullptr) continue;
            EXPECT_EQ(lamp->Image->Left(), lamp->X) << "tick " << tick;
            EXPECT_EQ(lamp->Image->Top(), lamp->Y) << "tick " << tick;
        }
        ASSERT_NE(lamp, nullptr);
        const bool across = std::string(move) != "MoveY 12,5";
        const bool down = std::string(move) != "MoveX 20,5";
        ASSERT_EQ(lamp->X, across ? 20 : 2);
        ASSERT_EQ(lamp->Y, down ? 12 : 3);

        // A right click on the picture's new place opens the object's menu; its old place is
        // the scene's. The object's control has no window: the press lands on what lies under it.
        QWidget* scene = lamp->Image->Parent()->ClientWidget();
        ui::TPopupMenu* menu = lamp->Image->PopupMenu();
        // Sends the event to the topmost child widget at that point, or to the scene if there is
        // none, with the position converted to that widget's coordinates.
        const auto rightClickAt = [&](QPoint at) {
            QWidget* under = scene->childAt(at);
            if (under == nullptr) under = scene;
            const QPoint inside = under->mapFrom(scene, at);
            QContextMenuEvent event(QContextMenuEvent::Mouse, inside, under->mapToGlobal(inside));
            QCoreApplication::sendEvent(under, &event);
        };
        // This point lies in the old place, x 2 to 11 and y 3 to 10, and outside the new one for
        // all three moves.
        rightClickAt(QPoint(3, 4));
        EXPECT_EQ(menu->PopupComponent(), nullptr);
        // The picture is 10 by 8, so 5 and 4 lead to its middle.
        rightClickAt(QPoint(lamp->X + 5, lamp->Y + 4));
        EXPECT_EQ(menu->PopupComponent(), lamp->Image);
        menu->QtMenu()->hide();
        menu->Items()->Items(4)->Click();  // "Close": entry 2
        EXPECT_EQ(lamp->Image->Tag(), 2);
        EXPECT_EQ(form_->Count(WM_SCENECLICK), 1);
    }
}

// A missing tag catalogue is reported through the system's message box, so the text arrives in
// boxes_ and not in shown_. The object keeps its tag and gets a menu without items.
TEST_F(ScriptObjectTest, TagWithoutCatalogueShowsTheSystemBox) {
    Run("S01", "Bmp \"CAR\",0,0 @1/2\nTag \"NOPE\" @1/2\n");
    RunToEnd();
    ASSERT_EQ(boxes_.calls.size(), 1u);
    EXPECT_EQ(boxes_.calls[0].text, "no tag MSG\\GB\\NOPE.MSG");
    EXPECT_STREQ(Bmp(1)->Tag, "NOPE");
    EXPECT_EQ(Bmp(1)->Image->PopupMenu()->Items()->Count(), 0);
}

TEST_F(ScriptObjectTest, GaugesBelongToTheirObject) {
    TVTE& engine =
        Run("S01", "Bmp \"CAR\",0,0 @1/2\nBmp \"CAR\",0,0 @2/2\nBmp \"CAR\",0,0 @3/2\n"
                   "GaugeCreateH 1,2,80,RED @1/2\nGaugeCreateV 3,4,50,RED @2/2\nGaugeCreateV 3,4,50,RED @2/2\n"
                   "GaugeCreateH 1,2,80,RED @3/2\n");
    RunToEnd();
    // Three entries for four instructions: the second GaugeCreateV on object 2 adds no further
    // gauge.
    ASSERT_EQ(List(engine.GaugeObjects), (std::vector<int>{0, 1, 2}));
    // The pointer is kept to show later that the same control moved to another entry and was not
    // made anew.
    ui::TTrackBar* second = engine.Gauges[1];
    EXPECT_EQ(second->Orientation(), ui::trVertical);
    EXPECT_FALSE(second->Visible());
    WriteScript("S02", "GaugeDelete @1/2\nGaugeTrackBar 0,10,4 @2/2\nClear @3/2\n");
    engine.Open("S02", -1);
    RunToEnd();
    ASSERT_EQ(List(engine.GaugeObjects), std::vector<int>{1});
    // GaugeDelete removed the gauge of object 1 and Clear removed that of object 3 along with the
    // object. The remaining one moves down from entry 1 to entry 0, and the entry it left is null.
    EXPECT_EQ(engine.Gauges[0], second);
    EXPECT_EQ(engine.Gauges[1], nullptr);
    // The gauge was created hidden; GaugeTrackBar shows it and sets its position to 4.
    EXPECT_TRUE(second->Visible());
    EXPECT_EQ(second->Position(), 4);
}

TEST_F(ScriptObjectTest, SaveToFileStaysInTheBitmapFolder) {
    Run("S01", "Bmp \"CAR\",0,0 @1/2\nSaveToFile \"COPY\" @1/2\nSaveToFile \"..\\\\OUT\" @1/2\n");
    RunToEnd();
    EXPECT_TRUE(std::filesystem::exists(folder_ + "/BMP/COPY.BMP"));
    // The second name would lead one folder up from BMP, so that is where the absence of a file is
    // checked.
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/OUT.BMP"));
}

TEST_F(ScriptObjectTest, DrawingOrder) {
    TVTE& engine = Run("S01", "Bmp \"CAR\",0,0 @1/2\nBmp \"CAR\",0,0 @2/2\nBmp \"CAR\",0,0 @3/2\n"
                              "SendBack @3/2\nBringFront @1/2\nInsert 1 @1/2\nInsert 7 @2/2\n");
    RunToEnd();
    // From 0, 1, 2, SendBack on index 2 gives 2, 0, 1 and BringFront on index 0 gives 2, 1, 0.
    // Insert 1 then puts index 0 at position 1, giving 2, 0, 1. Insert 7 is beyond the end and
    // index 1 is last already, so the order stays.
    EXPECT_EQ(List(engine.ZOrder[KindBmp]), (std::vector<int>{2, 0, 1}));
}

}  // namespace
}  // namespace script_test
