/*
 * Runs the training window against a record server on the same machine and checks what reaches it,
 * and what the window does when the server refuses or falls silent. SetUp starts the server and
 * gives the window a connected client; a test then usually serves the user file, logs in with
 * Start and drives keys and buttons. Sent picks the recorded requests of one code, in order of
 * arrival. Progress is compared in the server's copy and in the local file, because a silent
 * server must not cost the user any local result.
 */
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

#include "app/run_fixture.h"
#include "records/rm_isam.h"
#include "tests/records/record_test_server.h"

namespace {

// Loaded machines and sanitizers stretch real waits this much beyond their bound.
constexpr int64_t SlackMs = 400;
// One wait for reply data in these tests; a request gives up after three empty ones.
constexpr int32_t WaitMs = 300;

class RunServerTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        temp.MakeDirs("server");
        server = std::make_unique<rectest::RecordTestServer>(temp.Host("server"));
        remote = "?" + UserFile->FullPath.substr(1);
        AppConfig.Set(CfgIpServ, "localhost");
        win->Server = std::make_unique<rmIsam>("localhost", server->Port(), 2000);
        ASSERT_TRUE(win->Server->Connect());
    }
    void TearDown() override {
        // The client goes first, so its connection closes while the server still exists. A test in
        // which the window has dropped the client finds a null pointer here, and reset accepts
        // that.
        win->Server.reset();
        server.reset();
        RunTest::TearDown();
    }
    // Copies the locally stored record as it is now, so both sides start equal. Call it before
    // Start in a test that needs the remote open to succeed.
    void ServeUserFile() {
        std::array<uint8_t, UserRecordSize> bytes{};
        EncodeUserRecord(Stored(), bytes);
        server->AddRecordFile(remote, UserRecordSize, {std::vector<uint8_t>(bytes.begin(), bytes.end())});
    }
    std::vector<RequestFrame> Sent(int32_t code) {
        std::vector<RequestFrame> found;
        for (const RequestFrame& frame : server->Requests())
            if (frame.rq == code) found.push_back(frame);
        return found;
    }
    // From now on the server takes every request and answers none.
    void FallSilent() {
        // Both limits are set on the client in use, so win->Server must not be null when this is
        // called. They keep the whole wait short: three waits of 300 ms make 900 ms for each
        // exchange period.
        win->Server->Timeout = WaitMs;
        win->Server->WaitLimit = 3;
        server->SetScript([](const RequestFrame&) { return rectest::Silence(); });
    }
    template <class Action>
    int64_t TimedMs(Action action) {
        // The steady clock is not moved by corrections of the system time, which could otherwise
        // spoil the measured wait.
        const auto start = std::chrono::steady_clock::now();
        action();
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    }
    int ServerBoxes() const {
        return static_cast<int>(std::count(boxes.begin(), boxes.end(), "Server localhost is silent"));
    }

    std::unique_ptr<rectest::RecordTestServer> server;
    std::string remote;
};

TEST_F(RunServerTest, ProgressGoesToTheServerAndStopSendsTheFiles) {
    ServeUserFile();
    Start();
    ASSERT_NE(win->Run.RunLog, nullptr);
    const auto identify = Sent(ISIDENTIFY);
    ASSERT_EQ(identify.size(), 1u);
    const auto open = Sent(ISOPEN);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(std::string(open[0].file), remote);
    EXPECT_EQ(open[0].mode, 0x802);

    Key('2');
    const std::vector<uint8_t> record = server->RecordOf(remote, 0);
    // The span below has a fixed length and its constructor requires exactly that many bytes, so
    // the size is asserted before it is built.
    ASSERT_EQ(record.size(), UserRecordSize);
    const UserRecord onServer =
        DecodeUserRecord(std::span<const uint8_t, UserRecordSize>(record.data(), UserRecordSize));
    // The run is still open here, so the 10 points show that progress is sent after the answer and
    // not held back until Stop.
    EXPECT_EQ(onServer.Score, 10);
    EXPECT_EQ(Stored().Score, 10);

    // Press sets the reply for the box that the next click opens, so it comes first; 6 is Yes.
    Press(6);
    win->BitBtn2->Click();
    const auto sent = Sent(ISSENDFILE);
    // Other sends may lie between, so the checks fix the two ends: the score file goes first and
    // the history last.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(std::string(sent[0].file), "?" + temp.Win(std::string(DataFolder) + "/SCO001.001").substr(1));
    EXPECT_EQ(std::string(sent.back().file), "?" + temp.Win(std::string(DataFolder) + "/HST001.001").substr(1));
}

TEST_F(RunServerTest, RemoteNamesTakeTheFullPathWhateverTheProductFolder) {
    // The sample's product folder is ".": the files are named relative to the working folder.
    GroupFile->SetKey(SK_ID);
    // Opening by relative names is the point here: the requests must still carry the full path,
    // which the expected folder is built from.
    ASSERT_GE(GroupFile->Open(".\\PROD\\ABC\\GB\\GROUP", ISM_INOUT, GroupRecordLength), 0);
    UserFile->SetKey(SK_GROUP_ID);
    ASSERT_GE(UserFile->Open(".\\PROD\\ABC\\GB\\USERS", ISM_INOUT, UserRecordLength), 0);
    ServeUserFile();
    Start();
    ASSERT_NE(win->Run.RunLog, nullptr);
    const std::string folder = "?" + temp.Win(DataFolder).substr(1);
    const auto open = Sent(ISOPEN);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(std::string(open[0].file), folder + "\\USERS");
    Key('2');
    Press(6);
    win->BitBtn2->Click();
    const auto sent = Sent(ISSENDFILE);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(std::string(sent[0].file), folder + "\\SCO001.001");
    EXPECT_EQ(std::string(sent.back().file), folder + "\\HST001.001");
}

TEST_F(RunServerTest, RefusedRemoteOpenShowsTheReasonAndBringsTheListBack) {
    struct Case {
        int32_t isr;
        std::string reason;
    };
    // 113 has a text of its own, while 57 shows the fallback that gives the bare number.
    const Case cases[] = {{113, "file is locked"}, {57, "error 57"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        boxes.clear();
        // The script sees each request but edits just the reply to the open; for the others it
        // returns an empty script.
        server->SetScript([&](const RequestFrame& request) {
            return request.rq == ISOPEN ? rectest::Edit([&](RequestFrame& reply) {
                reply.rt = -1;
                reply.isr = c.isr;
            })
                                        : rectest::ReplyScript{};
        });
        Start();
        EXPECT_EQ(win->Run.RunLog, nullptr);
        EXPECT_EQ(boxes, std::vector<std::string>{remote + " : " + c.reason});
        EXPECT_EQ(std::count(systemTexts.begin(), systemTexts.end(), remote), 0) << "the server's own reason";
        EXPECT_TRUE(UsrList->Visible());
        EXPECT_EQ(UsrList->Tag(), NoRunTag);
        // A refusal is still an answer, so the connection is kept, unlike after a silence, when
        // the window lets go of the client.
        EXPECT_TRUE(win->Server->IsConnected());
    }
    ServeUserFile();
    server->SetScript(nullptr);
    Start();
    EXPECT_NE(win->Run.RunLog, nullptr) << "the next login opens the file";
}

TEST_F(RunServerTest, ServerFallingSilentDuringTheRunCostsOneBoundedWaitAndOneBox) {
    ServeUserFile();
    Start();
    ASSERT_NE(win->Run.RunLog, nullptr);
    FallSilent();
    // Counted before the key is pressed, so that the one request left unanswered accounts for the
    // whole difference at the end.
    const size_t before = server->Requests().size();

    EXPECT_LE(TimedMs([&] { Key('2'); }), 3 * WaitMs * rmIsam::ExchangePeriods + SlackMs);
    EXPECT_EQ(ServerBoxes(), 1);
    // With the client gone, later saves have nothing to ask, which is why the rest of the run
    // brings neither a wait nor a second box.
    EXPECT_EQ(win->Server, nullptr);
    EXPECT_EQ(Stored().Score, 10);

    // A request to the silent server would hold its call for a whole wait, so the server has
    // taken it by the time the call returns.
    win->BitBtn1->Click();
    Key('1');
    Press(6);
    win->BitBtn2->Click();
    EXPECT_EQ(ServerBoxes(), 1);
    EXPECT_EQ(server->Requests().size(), before + 1) << "only the request that went unanswered was sent";
    EXPECT_TRUE(UsrList->Visible());
    const UserRecord stored = Stored();
    // The first question brought 10 of 10 and the second, answered wrongly after the silence, 0 of
    // 5: hence 10 out of 15, all from the local file.
    EXPECT_EQ(stored.Score, 10);
    EXPECT_EQ(stored.MaxScore, 15);
    EXPECT_EQ(ScoreFile().size(), UserLog::ScoreFileSize(3));
    EXPECT_EQ(History(), "#F7 E1 Q1 2:2 N3 PMP\n#F8 E1 Q2 2:1 N3 PMP\n");
}

// Silence during a login abandons that login, whereas silence in the middle of a run lets the run
// continue. The second Start works with local files, so the request count stays at 1.
TEST_F(RunServerTest, ServerSilentAtTheStartBringsTheListBackAndTheNextLoginRunsHere) {
    ServeUserFile();
    FallSilent();
    EXPECT_LE(TimedMs([&] { Start(); }), 3 * WaitMs * rmIsam::ExchangePeriods + SlackMs);
    EXPECT_EQ(win->Run.RunLog, nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{"Server localhost is silent"});
    EXPECT_TRUE(UsrList->Visible());
    EXPECT_EQ(UsrList->Tag(), NoRunTag);

    Start();
    EXPECT_EQ(server->Requests().size(), 1u) << "the next login asks nothing of the dropped server";
    ASSERT_NE(win->Run.RunLog, nullptr);
    Key('2');
    EXPECT_EQ(Stored().Score, 10);
    EXPECT_EQ(ServerBoxes(), 1);
    EXPECT_EQ(server->Requests().size(), 1u);
}

}  // namespace
