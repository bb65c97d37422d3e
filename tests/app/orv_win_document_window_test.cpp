// The question document's viewer is another program: the main window finds its window among
// the desktop's (a virtual X server with another client as viewer and window manager), opens
// no second one while it shows, and asks it to close on Next.
#include <memory>
#include <string>
#include <vector>

#include "app/orv_win_fixture.h"
#include "app/recording_opener.h"
#include "support/other_x_client.h"

namespace {

class DocumentWindowTest : public OrvWinTest {
protected:
    void SetUp() override {
        OrvWinTest::SetUp();
        other = orv_test::OtherXClient::Connect();
        const char* platform = getenv("QT_QPA_PLATFORM");
        if (other == nullptr || platform == nullptr || std::string(platform) != "xcb")
            GTEST_SKIP() << "needs an X display and QT_QPA_PLATFORM=xcb";
    }
    void TearDown() override {
        ui::ResetDesktopOpener();
        other.reset();
        OrvWinTest::TearDown();
    }

    // A question of the gauge document, shown while COMMON message 54 is the sample's.
    void StartOnTheGaugeQuestion() {
        ini[CfgUnit] = "U1";
        WriteProgramFolder();
        WriteCommon("GB", {{54, "%1 - Document"}});
        folder.Write("MSG/GB/COMMON/U1/GAUGES.PDF", "%PDF");
        ASSERT_TRUE(StartWindow());
        orv_test::InstallRecordingOpener(folder);
        win->Run.Question.DocName = "GAUGES";
    }

    std::unique_ptr<orv_test::OtherXClient> other;
};

TEST_F(DocumentWindowTest, TheViewersWindowStopsAnotherOpeningAndNextClosesIt) {
    StartOnTheGaugeQuestion();
    const std::vector<std::string> once{"[" + folder.Host("MSG/GB/COMMON/U1/GAUGES.PDF") + "]"};

    win->InfoTextMouseDown(win->InfoText, ui::mbLeft, ui::ssLeft, 0, 0);
    EXPECT_EQ(orv_test::OpenerRuns(folder), once);

    // The viewer shows the document's title with its own name after it.
    const xcb_window_t viewer = other->MakeWindow("GAUGES - Document \xE2\x80\x94 Viewer", true, true);
    other->List({viewer});
    win->InfoTextMouseDown(win->InfoText, ui::mbLeft, ui::ssLeft, 0, 0);
    EXPECT_EQ(orv_test::OpenerRuns(folder), once);

    win->BitBtn1Click(win->BitBtn1);
    EXPECT_EQ(other->CloseRequestFor(viewer), "WM_DELETE_WINDOW");
}

}  // namespace

// Viewers that title their window with the file or its path, however long, past a window
// whose title holds the name of another file.
TEST_F(DocumentWindowTest, AViewerShowingTheFileNameOrItsLongPathIsFound) {
    StartOnTheGaugeQuestion();
    const std::string path = folder.Host(std::string(200, 'p') + "/MSG/GB/COMMON/U1/GAUGES.PDF");
    const xcb_window_t otherFile = other->MakeWindow("MYGAUGES.PDF - 1/1 (100 dpi)", true, true);
    for (const std::string& title : {std::string("GAUGES.PDF - 1/1 (100 dpi)"), "Xpdf: " + path, path}) {
        SCOPED_TRACE(title);
        const xcb_window_t viewer = other->MakeWindow(title, false, true);
        other->List({otherFile, viewer});
        win->InfoTextMouseDown(win->InfoText, ui::mbLeft, ui::ssLeft, 0, 0);
        EXPECT_TRUE(orv_test::OpenerRuns(folder).empty());
        win->BitBtn1Click(win->BitBtn1);
        EXPECT_EQ(other->CloseRequestFor(viewer), "WM_DELETE_WINDOW");
    }
}
