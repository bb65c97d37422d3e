/*
 * Checks that a reply which stops partway ends the request after one empty wait, closes the
 * connection and leaves the request in the client's frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "foundation/temp_files_fixture.h"
#include "records/rm_isam.h"
#include "tests/records/record_test_server.h"

namespace {

using rectest::RecordTestServer;

using RemoteClientTornReplyTest = TempFilesTest;

// About 100 bytes of the reply, then a pause far longer than the client waits.
TEST_F(RemoteClientTornReplyTest, TornReplyEndsTheRequestAfterOneTimeOut) {
    std::filesystem::create_directories(Host("server"));
    RecordTestServer server(Host("server"));
    // A frame has 1644 bytes, so each of the 16 pieces holds about 103, and the 700 ms pause is
    // seven times the client's 100 ms wait.
    server.SetScript([](const RequestFrame&) { return rectest::InPieces(16, 700); });
    rmIsam client("127.0.0.1", server.Port(), 100);
    client.WaitLimit = 3;
    ASSERT_TRUE(client.Connect());

    EXPECT_EQ(client.Transact(ISFLUSH), -1);
    EXPECT_EQ(client.Timeouts, 1) << "the rest of a begun frame gets one wait, not the idle limit";
    EXPECT_EQ(client.Frame.rq, ISFLUSH) << "a torn reply never replaces the frame";
    EXPECT_FALSE(client.IsConnected()) << "the rest of the torn frame must not answer the next request";
}

}  // namespace
