/*
 * Drives the main window in a temporary program folder and checks its services around the
 * training: opening and closing documents, launching programs, asking before it closes, connecting
 * to a record server and resetting the first user. A test fills ini and the folder before
 * StartWindow, because start-up works from them, and then calls the window's handlers directly.
 * Results are read from the fixture's lists of shown boxes, the trace file, the record files or
 * the lines that a recording opener script leaves. WinBox, UsrList and Apropos are program-wide
 * pointers, so whatever a test puts there has to be freed and cleared again.
 */
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/orv_win_fixture.h"
#include "app/recording_opener.h"
#include "engine/scene_messages.h"
#include "forms/about.h"
#include "forms/list_user.h"
#include "records/user_log.h"
#include "foundation/logerr.h"
#include "isam/isam.h"
#include "platform/runtime/process.h"
#include "platform/ui/messages.h"
#include "platform/ui/registry.h"
#include "records/record_access.h"
#include "records/rm_isam.h"
#include "records/training_records.h"
#include "records/record_test_server.h"
#include "tools/users/users_builder.h"

// The desktop opener is program-wide as well. It is reset before and after each test, so a script
// from one test's folder cannot be launched by the next.
class ServicesTest : public OrvWinTest {
protected:
    void SetUp() override {
        OrvWinTest::SetUp();
        ui::ResetDesktopOpener();
    }
    void TearDown() override {
        ui::ResetDesktopOpener();
        // Only tests that call MakeSharedBox have a box here, so the pointer may be null. It is
        // cleared after Free so that nothing later reaches the freed form.
        if (WinBox != nullptr) WinBox->Free();
        WinBox = nullptr;
        OrvWinTest::TearDown();
    }

    void WriteRecordingOpener() { orv_test::InstallRecordingOpener(folder); }
    // Blocks until the started openers have ended, so an empty result means that none was
    // launched, not that one is late.
    std::vector<std::string> OpenerRuns() { return orv_test::OpenerRuns(folder); }

    void MakeSharedBox() { WinBox = ui::NewForm<TWinBox>(nullptr); }
};

// The script puts each argument in its own brackets. A path passed with quotes would show them
// inside the brackets, and one split at a blank would give two pairs.
TEST_F(ServicesTest, HelpOpensTheProgramsDocumentWithoutQuotes) {
    WriteProgramFolder();
    folder.Write("MSG/GB/orvane.PDF", "%PDF");
    ASSERT_TRUE(StartWindow());
    WriteRecordingOpener();
    win->TopicsClick(win->Topics);
    EXPECT_EQ(OpenerRuns(), std::vector<std::string>{"[" + folder.Host("MSG/GB/orvane.PDF") + "]"});
}

// The two conditions are tried one at a time: first a working opener without the document, then
// the document without an opener. Neither click may launch anything or show a box.
TEST_F(ServicesTest, HelpWithoutDocumentOrViewerDoesNothing) {
    WriteProgramFolder();
    ASSERT_TRUE(StartWindow());
    WriteRecordingOpener();
    win->TopicsClick(win->Topics);
    folder.Write("MSG/GB/orvane.PDF", "%PDF");
    ui::SetDesktopOpener("");
    win->TopicsClick(win->Topics);
    EXPECT_TRUE(OpenerRuns().empty());
    EXPECT_TRUE(winBoxes.empty());
}

TEST_F(ServicesTest, QuestionDocumentOpensOnlyWhenNamedAndNeverTakesOurOwnCaptionForItsViewer) {
    ini[CfgUnit] = "U1";
    WriteProgramFolder();
    WriteCommon("GB", {{54, "Document %1"}});
    folder.Write("MSG/GB/COMMON/U1/DOC7.PDF", "%PDF");
    ASSERT_TRUE(StartWindow());
    WriteRecordingOpener();

    win->InfoTextMouseDown(win->InfoText, ui::mbLeft, 0, 0, 0);
    EXPECT_TRUE(OpenerRuns().empty());

    win->Run.Question.DocName = "DOC7";
    // Text 54 filled with DOC7 gives "Document DOC7", which this caption contains, as it does the
    // file name. A search that accepted the program's own window would take the document as
    // already open and launch nothing.
    win->SetCaption("Document DOC7 - DOC7.PDF");
    win->InfoTextMouseDown(win->InfoText, ui::mbLeft, 0, 0, 0);
    EXPECT_EQ(OpenerRuns(), std::vector<std::string>{"[" + folder.Host("MSG/GB/COMMON/U1/DOC7.PDF") + "]"});
}

// Next, Prev, Stop and closing the program close the document's window: never the program's
// own, whatever its caption holds, and without a document nothing is looked for.
TEST_F(ServicesTest, ClosingTheDocumentNeverClosesTheProgramsOwnWindow) {
    ini[CfgFlag] = "-w -rtrace.log";
    WriteProgramFolder();
    // With "%1" alone as text 54 the title to look for is the bare document name, which makes a
    // match with the window's own caption as easy as possible.
    WriteCommon("GB", {{32, "Really?"}, {54, "%1"}});
    ASSERT_TRUE(StartWindow());
    MakeSharedBox();
    boxAnswer = ui::mrNo;  // were the leaving question asked, the window would stay
    win->Show();
    win->SetCaption("Orvane - Training - GAUGES.PDF");
    // The trace is flushed before it is read, or lines still buffered would be missed. It covers
    // the whole run, so once a scan is traced this stays true.
    const auto scans = [&] {
        win->TraceLog->Flush();
        return folder.Read("trace.log").find("#scan") != std::string::npos;
    };
    // "-" has to come first: after a pass with a real name the trace holds "#scan" for good, and
    // the check for no scan could not pass.
    for (const char* document : {"-", "GAUGES", "ORVANE"}) {
        SCOPED_TRACE(document);
        win->Run.Question.DocName = document;
        win->BitBtn1Click(win->BitBtn1);
        EXPECT_TRUE(winBoxes.empty());
        EXPECT_TRUE(win->Visible());
        if (std::string(document) == "-") EXPECT_FALSE(scans());
    }
    // Shows that windows really were searched, so the window's survival is not just the result of
    // no search at all.
    EXPECT_TRUE(scans());
}

// A double click's second press comes before the viewer its first press started has a window.
TEST_F(ServicesTest, ADoubleClickOnTheExplanationOpensTheDocumentOnce) {
    ini[CfgUnit] = "U1";
    WriteProgramFolder();
    WriteCommon("GB", {{54, "%1 - Document"}});
    folder.Write("MSG/GB/COMMON/U1/DOC7.PDF", "%PDF");
    ASSERT_TRUE(StartWindow());
    WriteRecordingOpener();
    win->Run.Question.DocName = "DOC7";
    win->InfoTextMouseDown(win->InfoText, ui::mbLeft, ui::ssLeft, 0, 0);
    // Only the shift state tells this press from the first, as both carry ssLeft. A second launch
    // would add a second line to the record.
    win->InfoTextMouseDown(win->InfoText, ui::mbLeft, ui::ssLeft | ui::ssDouble, 0, 0);
    EXPECT_EQ(OpenerRuns(), std::vector<std::string>{"[" + folder.Host("MSG/GB/COMMON/U1/DOC7.PDF") + "]"});
}

TEST_F(ServicesTest, MissingQuestionDocumentIsNamedOnlyInDebug) {
    for (const char* flag : {"-w", "-w -D"}) {
        SCOPED_TRACE(flag);
        // The framework has already run SetUp once, so each pass first undoes the previous set-up
        // and builds a fresh one. The last pass is undone by the framework's own TearDown.
        TearDown();
        SetUp();
        ini[CfgFlag] = flag;
        WriteProgramFolder();
        WriteCommon("GB", {{54, "Document %1"}});
        ASSERT_TRUE(StartWindow());
        win->Run.Question.DocName = "GONE";
        // Counting from here leaves out any box shown during start-up, so the difference is the
        // click's alone: 0 for "-w" and 1 for "-w -D".
        const size_t before = systemBoxes.size();
        win->InfoTextMouseDown(win->InfoText, ui::mbLeft, 0, 0, 0);
        ASSERT_EQ(systemBoxes.size() - before, std::string(flag) == "-w" ? 0u : 1u);
        if (before < systemBoxes.size()) {
            // The caption is text 54 with nothing put in for %1, so the document's name does not
            // appear in it.
            EXPECT_EQ(systemBoxes.back().caption, "Document ");
        }
    }
}

// "-" and an empty name both mean no document: a click looks for no file, even in debug.
TEST_F(ServicesTest, AQuestionWithoutADocumentOpensNothingOnAClick) {
    ini[CfgFlag] = "-w -D";
    WriteProgramFolder();
    WriteCommon("GB", {{54, "Document %1"}});
    ASSERT_TRUE(StartWindow());
    WriteRecordingOpener();
    const size_t before = systemBoxes.size();
    for (const char* document : {"-", ""}) {
        SCOPED_TRACE(document);
        win->Run.Question.DocName = document;
        win->InfoTextMouseDown(win->InfoText, ui::mbLeft, 0, 0, 0);
        EXPECT_EQ(systemBoxes.size(), before);
    }
    EXPECT_TRUE(OpenerRuns().empty());
}

// LaunchProgram is called directly with a program that does not exist. The caption comes from text
// 76, and the message is the runtime's own text for the error.
TEST_F(ServicesTest, FailedLaunchShowsTheRuntimeText) {
    WriteProgramFolder();
    WriteCommon("GB", {{76, "Launch"}});
    ASSERT_TRUE(StartWindow());
    MakeSharedBox();
    win->LaunchProgram(rt::P_NOWAIT, folder.Host("no-such-viewer"), "C:\\X.PDF");
    ASSERT_EQ(winBoxes.size(), 1u);
    EXPECT_EQ(winBoxes[0].caption, "Launch");
    EXPECT_EQ(winBoxes[0].text, "Path or file name not found");
}

TEST_F(ServicesTest, WindowScanTracesEveryWindowItReads) {
    ini[CfgFlag] = "-w -rtrace.log";
    WriteProgramFolder();
    ASSERT_TRUE(StartWindow());
    int windows = 0;
    // Walks the windows from the first to the last to get the expected count. The title searched
    // for next matches none of them, so that search cannot stop early and must trace one "#scan"
    // for each.
    for (ui::HWND w = ui::FindWindowA(nullptr, nullptr); w != nullptr; w = ui::GetWindow(w, ui::GW_HWNDNEXT)) ++windows;
    EXPECT_EQ(win->FindWindowByTitle("no window has this title"), nullptr);
    win->TraceLog->Flush();
    const std::string trace = folder.Read("trace.log");
    int scans = 0;
    // The next search starts one character after the last hit, otherwise it would find the same
    // hit for ever.
    for (size_t at = trace.find("#scan"); at != std::string::npos; at = trace.find("#scan", at + 1)) ++scans;
    EXPECT_EQ(scans, windows);
    EXPECT_NE(trace.find("#scan  0: no window has this title "), std::string::npos);
}

TEST_F(ServicesTest, CloseAsksFirstAndClosesWhenNoRunIsOpen) {
    WriteProgramFolder();
    WriteCommon("GB", {{29, "&Quit"}, {32, "Really?"}});
    ASSERT_TRUE(StartWindow());
    win->FormShow(win);
    MakeSharedBox();
    for (const ui::TModalResult answer : {ui::mrNo, ui::mrYes}) {
        SCOPED_TRACE(answer);
        winBoxes.clear();
        boxAnswer = answer;
        // Starts as true, so the "No" pass succeeds only if the handler itself clears it.
        bool canClose = true;
        win->FormCloseQuery(win, canClose);
        EXPECT_EQ(canClose, answer == ui::mrYes);
        ASSERT_EQ(winBoxes.size(), 1u);
        // Text 29 is "&Quit": the mark for the shortcut letter is dropped before the text becomes
        // a caption.
        EXPECT_EQ(winBoxes[0].caption, "Quit");
        EXPECT_EQ(winBoxes[0].text, "Really?");
    }
}

TEST_F(ServicesTest, ClosingWithARunOpenEndsTheRunRecord) {
    WriteProgramFolder();
    ASSERT_TRUE(StartWindow());
    MakeSharedBox();
    UsrList = ui::NewForm<TUsrList>(nullptr);
    // The tag packs the chosen user as group * 256 + user, so group 1 and user 2 give 258.
    UsrList->SetTag(1 * 256 + 2);
    // A RunLog that is not null is what makes a run count as open. Agreeing to close must end it,
    // which leaves the pointer null.
    win->Run.RunLog = std::make_unique<UserLog>();
    boxAnswer = ui::mrYes;
    bool canClose = true;
    win->FormCloseQuery(win, canClose);
    EXPECT_TRUE(canClose);
    EXPECT_EQ(win->Run.RunLog, nullptr);
    // The fixture's own TearDown frees only WinBox, so the list is freed here.
    UsrList->Free();
    UsrList = nullptr;
}

TEST_F(ServicesTest, SceneDoneReachesTheRunThroughTheWindowProcedure) {
    WriteProgramFolder();
    ASSERT_TRUE(StartWindow());
    win->Panel1->SetVisible(true);
    // With buttons 2 to 6 hidden the question offers one answer. When the scene is done only a
    // visible button may be enabled, hence Button1 but not Button2.
    for (int i = 2; i <= 6; ++i) win->AnswerButton(i)->SetVisible(false);
    // SendMessage returns after the window procedure has handled the message, so the buttons can
    // be checked at once.
    ui::SendMessageA(win->Handle(), WM_SCENEDONE, 0, 0);
    EXPECT_TRUE(win->Button1->Enabled());
    EXPECT_FALSE(win->Button2->Enabled());
}

TEST_F(ServicesTest, AboutBoxNamesTheProduct) {
    WriteProgramFolder();
    WriteCommon("GB", {{12, "About %1"}});
    ASSERT_TRUE(StartWindow());
    Apropos = ui::NewForm<TApropos>(nullptr);
    win->AboutMeClick(win->AboutMe);
    EXPECT_EQ(Apropos->Caption(), "About Trainer");
    Apropos->Free();
    Apropos = nullptr;
}

class ServerTest : public OrvWinTest {};

TEST_F(ServerTest, LocalAddressWorksWithoutServer) {
    WriteProgramFolder();
    ASSERT_TRUE(StartWindow());
    EXPECT_EQ(win->Server, nullptr);
}

TEST_F(ServerTest, ConfiguredServerIsConnected) {
    rectest::RecordTestServer server(folder.Host());
    // The name leads to this same machine, yet it is not treated as the local address, which would
    // leave Server null.
    ini[CfgIpServ] = "localhost";
    // The port is known only once the test server exists, so the server is made before the INI
    // settings are written.
    ini[CfgIpPort] = std::to_string(server.Port());
    WriteProgramFolder();
    ASSERT_TRUE(StartWindow());
    ASSERT_NE(win->Server, nullptr);
    EXPECT_TRUE(win->Server->IsConnected());
    EXPECT_TRUE(winBoxes.empty());
    // Shut-down closes the connection and sends nothing.
    win->Free();
    win = nullptr;
    // The server notices the closed connection in its own time, so the test waits up to 5 seconds
    // for it.
    EXPECT_TRUE(server.WaitForClosedConnections(1, 5000));
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ServerTest, UnreachableServerEndsStartUpAfterItsBox) {
    uint16_t port = 0;
    {
        // A server is made only to obtain a port number. It is gone at the end of this block, so
        // nothing listens there when the window tries to connect.
        rectest::RecordTestServer closed(folder.Host());
        port = closed.Port();
    }
    ini[CfgIpServ] = "127.0.0.2";
    ini[CfgIpPort] = std::to_string(port);
    WriteProgramFolder();
    WriteCommon("GB", {{81, "no server %1 port %2"}});
    EXPECT_FALSE(StartWindow());
    ASSERT_EQ(winBoxes.size(), 1u);
    EXPECT_EQ(winBoxes[0].text, "no server 127.0.0.2 port " + std::to_string(port));
    EXPECT_EQ(winBoxes[0].caption, "Trainer");
}

class ResetTest : public OrvWinTest {
protected:
    // A failed assertion in SetUp keeps the test body from running, so the tests can rely on a
    // started window. The folder for the user files is made last.
    void SetUp() override {
        OrvWinTest::SetUp();
        WriteProgramFolder();
        ASSERT_TRUE(StartWindow());
        folder.MakeDirs("TRN/TRN/GB");
    }
    // A path without an extension, as the user file builder takes it. It has to lead to the same
    // file as ResetUserFilePath, or the reset would find no users.
    std::string UsersBase() const { return folder.Host("TRN/TRN/GB/USERS"); }
    std::string GroupBase() const { return folder.Host("TRN/TRN/GB/GROUP"); }
};

TEST_F(ResetTest, FirstUserLosesProgressButKeepsNumbersAndName) {
    // A G line gives a group's number and name, a U line gives group, user, name and an optional
    // password. Anna has a password so that its removal can be seen.
    ASSERT_TRUE(users::BuildUserFiles("G 1 Crew\nU 1 2 \"Anna\" secret\nU 1 3 Ben\n", GroupBase(), UsersBase()).ok);
    {
        // The inner block ends this file object's life before ResetClick works on the same file.
        ioIsam file;
        ASSERT_GE(file.Open(ResetUserFilePath(), ISM_INOUT, UserRecordLength), 0);
        // The group and user numbers select the record. ReadUserRecord then fills in the rest, so
        // the rewrite keeps the name and password.
        UserRecord anna = BlankUserRecord();
        anna.GroupId = 1;
        anna.UserId = 2;
        ASSERT_TRUE(ReadUserRecord(file, anna));
        anna.Step = 4;
        anna.RunState = RunInProgress;
        anna.Score = 17;
        ASSERT_TRUE(RewriteUserRecord(file, anna));
    }
    win->ResetClick(win->Reset);
    // Lets go of the program's own record files before the test opens the user file again.
    FreeRecordFiles();

    ioIsam file;
    ASSERT_GE(file.Open(ResetUserFilePath(), ISM_INOUT, UserRecordLength), 0);
    UserRecord anna = BlankUserRecord();
    anna.GroupId = 1;
    anna.UserId = 2;
    ASSERT_TRUE(ReadUserRecord(file, anna));
    // Progress is compared with a blank record instead of fixed numbers, so the test still holds
    // if the blank values change.
    const UserRecord blank = BlankUserRecord();
    EXPECT_EQ(anna.NameText(), "Anna");
    EXPECT_EQ(anna.Step, blank.Step);
    EXPECT_EQ(anna.RunState, blank.RunState);
    EXPECT_EQ(anna.Score, blank.Score);
    EXPECT_EQ(anna.PasswordText(), blank.PasswordText());
}

// The first call finds no file. The second finds one built from a group line alone, which has no
// user to reset. Both return false, and the menu command shows no error box either.
TEST_F(ResetTest, EmptyOrMissingUserFileRewritesNothing) {
    ioIsam file;
    EXPECT_FALSE(ResetFirstUserRecord(file, ResetUserFilePath()));
    ASSERT_TRUE(users::BuildUserFiles("G 1 Crew\n", GroupBase(), UsersBase()).ok);
    EXPECT_FALSE(ResetFirstUserRecord(file, ResetUserFilePath()));
    win->ResetClick(win->Reset);
    EXPECT_TRUE(systemBoxes.empty());
}
