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

    std::unique_ptr<orv_test::OtherXClient> other;
};

TEST_F(DocumentWindowTest, TheViewersWindowStopsAnotherOpeningAndNextClosesIt) {
    ini[CfgUnit] = "U1";
    WriteProgramFolder();
    WriteCommon("GB", {{54, "%1 - Document"}});
    folder.Write("MSG/GB/COMMON/U1/GAUGES.PDF", "%PDF");
    ASSERT_TRUE(StartWindow());
    orv_test::InstallRecordingOpener(folder);
    win->Run.Question.DocName = "GAUGES";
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
