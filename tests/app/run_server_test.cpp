#include <array>
#include <cstring>

#include "app/run_fixture.h"
#include "records/rm_isam.h"
#include "tests/records/record_test_server.h"

namespace {

class RunServerTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        temp.MakeDirs("server");
        server = std::make_unique<rectest::RecordTestServer>(temp.Host("server"));
        remote = UserFile->FullPath;
        remote[0] = '?';
        win->Server = std::make_unique<rmIsam>("127.0.0.1", server->Port(), 2000);
        ASSERT_TRUE(win->Server->Connect());
    }
    void TearDown() override {
        win->Server.reset();
        server.reset();
        RunTest::TearDown();
    }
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

    std::unique_ptr<rectest::RecordTestServer> server;
    std::string remote;
};

TEST_F(RunServerTest, ProgressGoesToTheServerAndStopSendsTheFiles) {
    ServeUserFile();
    Start();
    ASSERT_NE(win->RunLog, nullptr);
    const auto identify = Sent(ISIDENTIFY);
    ASSERT_EQ(identify.size(), 1u);
    const auto open = Sent(ISOPEN);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(std::string(open[0].file), remote);
    EXPECT_EQ(open[0].mode, 0x802);

    Key('2');
    const std::vector<uint8_t> record = server->RecordOf(remote, 0);
    ASSERT_EQ(record.size(), UserRecordSize);
    const UserRecord onServer = DecodeUserRecord(std::span<const uint8_t, UserRecordSize>(record.data(), UserRecordSize));
    EXPECT_EQ(onServer.Score, 10);
    EXPECT_EQ(Stored().Score, 10);

    Press(6);
    win->BitBtn2->Click();
    const auto sent = Sent(ISSENDFILE);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(std::string(sent[0].file).rfind("?:\\", 0), 0u) << sent[0].file;
    EXPECT_NE(std::string(sent[0].file).find("SCO001.001"), std::string::npos);
    EXPECT_NE(std::string(sent.back().file).find("HST001.001"), std::string::npos);
}

TEST_F(RunServerTest, RefusedRemoteOpenStartsNoRun) {
    Start();
    ASSERT_FALSE(systemTexts.empty());
    EXPECT_EQ(systemTexts.back(), remote);
    EXPECT_EQ(win->RunLog, nullptr);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
