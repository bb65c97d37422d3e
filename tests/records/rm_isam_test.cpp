/*
 * Runs the rmIsam client against a RecordTestServer on the local machine and checks both ends:
 * what a call returns and leaves in the client's frame, and which frames the server received. The
 * fixture starts the server over a temporary folder and connects a client; tests that need short
 * waits or tight limits make their own pair. Scripts set on the server delay, alter, cut or
 * misnumber its replies. The client's frame serves for request and reply, so a value from one
 * reply can travel in the next request.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "foundation/temp_files_fixture.h"
#include "platform/runtime/byte_order.h"
#include "records/rm_isam.h"
#include "tests/records/record_test_server.h"

namespace {

using rectest::CloseConnection;
using rectest::CutAfter;
using rectest::Edit;
using rectest::RecordTestServer;
using rectest::ReplyScript;
using rectest::Silence;
using rectest::WrongIds;

// Steps by 7 modulo the prime 251, so 1024-byte blocks start at different points of the pattern:
// offset 0 holds 3, offset 1024 holds 143 and offset 2048 holds 32. Blocks swapped or repeated in
// a transfer therefore change the content.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + 3) % 251);
    return bytes;
}

// The fill is laid down first and the key numbers are copied over it, user at byte 4 and group at
// byte 8, so records with different fills still share a key. The parameters come in the other
// order, group before user.
std::vector<uint8_t> UserRecordBytes(int32_t group, int32_t user, uint8_t fill) {
    std::vector<uint8_t> record(148, fill);
    std::memcpy(record.data() + 4, &user, 4);
    std::memcpy(record.data() + 8, &group, 4);
    return record;
}

class RemoteClientTest : public TempFilesTest {
protected:
    void SetUp() override {
        TempFilesTest::SetUp();
        std::filesystem::create_directories(Host("server"));
        server = std::make_unique<RecordTestServer>(Host("server"));
        client = std::make_unique<rmIsam>("127.0.0.1", server->Port(), 2000);
        ASSERT_TRUE(client->Connect());
    }
    void TearDown() override {
        client.reset();
        server.reset();
        TempFilesTest::TearDown();
    }
    // Answers the request with this code and block number with a script; others normally.
    void ScriptFor(int32_t code, int32_t block, ReplyScript script) {
        // The lambda copies code, block and script, because it is called after this method has
        // returned. Block 0 stands for every block, and a default ReplyScript leaves the server's
        // normal answer.
        server->SetScript([=](const RequestFrame& request) {
            return request.rq == code && (block == 0 || request.nrec == block) ? script : ReplyScript{};
        });
    }

    std::unique_ptr<RecordTestServer> server;
    std::unique_ptr<rmIsam> client;
};

TEST_F(RemoteClientTest, RequestsAreNumberedFromZeroAndTheFrameHoldsTheReply) {
    server->SetScript([](const RequestFrame& request) {
        ReplyScript script;
        // Replies 0, 1 and 2 carry 40, 41 and 42. Request 2 is built in the frame that reply 1
        // filled, so the server sees 41 in it, and the client ends with 42.
        script.edit = [id = request.ID](RequestFrame& reply) { reply.isr = 40 + id; };
        return script;
    });
    for (int i = 0; i < 3; ++i) EXPECT_EQ(client->Transact(ISFLUSH), -1);
    std::vector<RequestFrame> requests = server->Requests();
    ASSERT_EQ(requests.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(requests[i].ID, i);
        EXPECT_EQ(requests[i].rq, ISFLUSH);
        EXPECT_EQ(requests[i].rt, -1);
    }
    EXPECT_EQ(requests[2].isr, 41) << "a field the request does not set keeps the last reply";
    EXPECT_EQ(client->Frame.isr, 42);
    EXPECT_EQ(client->Sequence, 3);
}

TEST_F(RemoteClientTest, UnconnectedClientFailsAtOnceWithoutSending) {
    rmIsam never("127.0.0.1", server->Port(), 50);
    EXPECT_EQ(never.Open("?:\\DATA\\USERS", ISM_INOUT), -1);
    EXPECT_EQ(never.Frame.isr, -2);
    EXPECT_EQ(never.Sequence, 0);

    // The case relies on nothing listening on port 1 of the local machine.
    rmIsam refused("127.0.0.1", 1, 200);
    EXPECT_FALSE(refused.Connect());
    EXPECT_EQ(refused.Transact(ISREAD), -1);
    EXPECT_EQ(refused.Frame.isr, -2);
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(RemoteClientTest, StaleReplyIsSkippedAndTheNextTaken) {
    ScriptFor(ISIDENTIFY, 0, WrongIds(2));
    EXPECT_EQ(client->Identify(MakeIdentification("P", "G", "U")), 0);
    EXPECT_EQ(client->Frame.ID, 0);
    EXPECT_EQ(server->WrongIdsSent(), 2);
    EXPECT_TRUE(client->IsConnected());
}

TEST_F(RemoteClientTest, FloodOfWrongIdsEndsWithinTheBound) {
    struct Case {
        const char* what;
        ReplyScript script;
        int32_t staleLimit;
        bool answered;
    };
    const Case cases[] = {
        {"fast flood, stopped by the count", WrongIds(1000), 16, false},
        {"trickle, stopped by the total wait", WrongIds(1000, 10), 1000, false},
        {"as many wrong IDs as the limit end the request", WrongIds(16), 16, false},
        {"one fewer is skipped and the reply taken", WrongIds(15), 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordTestServer flood(Host("server"));
        rmIsam victim("127.0.0.1", flood.Port(), 40);
        victim.WaitLimit = 2;
        // In the trickle case 1000 replies at 10 ms each would take about 10 seconds to reach the
        // count limit, and they come well within each 40 ms wait, so it is the bound on the total
        // wait that ends the request. In the other cases the count decides: a 16th wrong ID ends
        // the request, a 15th does not.
        victim.StaleLimit = c.staleLimit;
        ASSERT_TRUE(victim.Connect());
        flood.SetScript([&](const RequestFrame&) {
            ReplyScript script = c.script;
            script.edit = [](RequestFrame& reply) { reply.rt = 0; };
            return script;
        });
        if (c.answered) {
            EXPECT_EQ(victim.Transact(ISREAD), 0);
            EXPECT_TRUE(victim.IsConnected());
        } else {
            EXPECT_EQ(victim.Transact(ISREAD), -1);
            EXPECT_EQ(victim.Frame.rt, -1);
            EXPECT_EQ(victim.Frame.rq, ISREAD) << "a skipped reply never replaces the frame";
            EXPECT_FALSE(victim.IsConnected());
        }
        victim.Disconnect();
    }
}

TEST_F(RemoteClientTest, SilentServerEndsTheRequestAndTheConnection) {
    client->Timeout = 100;
    client->WaitLimit = 3;
    server->SetScript([](const RequestFrame&) { return Silence(); });
    EXPECT_EQ(client->Transact(ISREAD), -1);
    EXPECT_EQ(client->Timeouts, 3) << "the request ends after its limit of empty waits";
    EXPECT_FALSE(client->IsConnected()) << "a late reply must not answer the next request";

    // Failing at once: nothing sent, so nothing to wait for.
    const int32_t sequence = client->Sequence;
    EXPECT_EQ(client->Transact(ISREAD), -1);
    EXPECT_EQ(client->Frame.isr, -2);
    EXPECT_EQ(client->Sequence, sequence);
    EXPECT_EQ(server->Requests().size(), 1u);
}

TEST_F(RemoteClientTest, ReplyInPiecesWaitsOneTimeOutPerPieceWithinTheExchangeBound) {
    struct Case {
        const char* what;
        int pieces;
        int intervalMs;
        bool arrives;
        // The waits that run out, which tell the case the request met: none, the first
        // pause, or none but perhaps the last, which the exchange bound cuts short.
        std::set<int> timeouts;
    };
    // The gaps keep hundreds of milliseconds from the 400 ms wait on the side a late thread
    // would cross.
    const Case cases[] = {
        {"six pieces 40 ms apart, each well within its wait", 6, 40, true, {0}},
        {"three pauses each longer than one wait and shorter than two", 4, 750, false, {1}},
        {"a trickle that never leaves a wait empty, cut at twice the wait limit", 30, 100, false, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordTestServer slow(Host("server"));
        rmIsam reader("127.0.0.1", slow.Port(), 400);
        // Three waits of 400 ms, doubled, bound the exchange at 2400 ms. Six pieces need 5 x 40 =
        // 200 ms and arrive. Three pauses of 750 ms would fit the bound with 2250 ms, but the
        // first already outlasts its 400 ms wait. Thirty pieces need 29 x 100 = 2900 ms, so the
        // bound cuts them off although no single gap is too long.
        reader.WaitLimit = 3;
        ASSERT_TRUE(reader.Connect());
        slow.SetScript([&](const RequestFrame& request) {
            ReplyScript script = rectest::InPieces(c.pieces, c.intervalMs);
            script.edit = [id = request.ID](RequestFrame& reply) {
                reply.rt = 0;
                reply.isr = 70 + id;
            };
            return script;
        });
        const int result = reader.Transact(ISFLUSH);
        EXPECT_TRUE(c.timeouts.count(reader.Timeouts)) << reader.Timeouts << " waits ran out";
        if (c.arrives) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(reader.Frame.isr, 70);
            EXPECT_TRUE(reader.IsConnected());
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(reader.Frame.rq, ISFLUSH) << "a reply cut off never replaces the frame";
            EXPECT_FALSE(reader.IsConnected());
        }
    }
}

TEST_F(RemoteClientTest, ConnectionLostMidRequestFailsAndMarksTheClientClosed) {
    struct Case {
        const char* what;
        ReplyScript script;
    };
    const Case cases[] = {
        {"closed before the reply", CloseConnection()},
        {"reply cut short", CutAfter(100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // On the first pass the client is still connected and Connect must succeed all the same;
        // on the second it restores the connection that the first case lost.
        ASSERT_TRUE(client->Connect());
        ScriptFor(ISREAD, 0, c.script);
        EXPECT_EQ(client->Transact(ISREAD), -1);
        EXPECT_FALSE(client->IsConnected());
        EXPECT_EQ(client->Transact(ISREAD), -1);
        EXPECT_EQ(client->Frame.isr, -2);
    }
}

TEST_F(RemoteClientTest, SendToAResetConnectionFailsWithoutSignal) {
    RecordTestServer resetting(Host("server"));
    resetting.ResetOnAccept(true);
    rmIsam victim("127.0.0.1", resetting.Port(), 200);
    // The reset can overtake the end of the connect itself; only a connection that was made
    // shows what a send to it does.
    int attempts = 1;
    while (!victim.Connect() && attempts < 100) ++attempts;
    ASSERT_TRUE(victim.IsConnected());
    // Failed attempts count too, as the server resets the connections it accepts. Waiting until
    // that many are closed, for at most 10 seconds, puts the sends below after the reset instead
    // of racing it.
    ASSERT_TRUE(resetting.WaitForClosedConnections(attempts, 10000));
    // On POSIX systems a write to a connection the peer has reset can raise SIGPIPE, which by
    // default ends the process, so merely getting past this loop is part of the check. Once the
    // client has marked itself closed, further calls leave isr at -2.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(victim.Transact(ISREAD), -1);
    EXPECT_FALSE(victim.IsConnected());
    EXPECT_EQ(victim.Frame.isr, -2);
}

TEST_F(RemoteClientTest, ReadCopiesExactlyTheRecordLength) {
    server->AddRecordFile("?:\\DATA\\USERS", 148, {UserRecordBytes(1, 1, 0)});
    ASSERT_EQ(client->Open("?:\\DATA\\USERS", ISM_INOUT | ISM_EXCLUSIVE), 0);
    // The whole 1024-byte data area comes back as 0xAB, far more than the 148-byte record, so a
    // copy by the size of the area would run into the guard.
    ScriptFor(ISREAD, 0, Edit([](RequestFrame& reply) { std::memset(reply.data, 0xAB, sizeof reply.data); }));
    struct {
        uint8_t record[148];
        uint8_t guard[64];
    } target;
    std::memset(&target, 0x5A, sizeof target);
    ASSERT_EQ(client->Read(target.record, ISR_FIRST), 0);
    for (uint8_t b : target.record) ASSERT_EQ(b, 0xAB);
    for (uint8_t b : target.guard) ASSERT_EQ(b, 0x5A);
}

TEST_F(RemoteClientTest, StartReadAndRewriteReachTheServersRecord) {
    const std::string file = "?:\\DATA\\USERS";
    server->AddRecordFile(file, 148, {UserRecordBytes(1, 1, 0), UserRecordBytes(1, 2, 0)});
    ASSERT_EQ(client->Open(file, ISM_INOUT | ISM_EXCLUSIVE), 0);
    EXPECT_EQ(client->Open("?:\\DATA\\NONE", ISM_INOUT), -1);
    EXPECT_EQ(client->Frame.isr, ENOENT);
    ASSERT_EQ(client->Open(file, ISM_INOUT | ISM_EXCLUSIVE), 0);

    client->SetKey(SK_GROUP_ID);
    std::vector<uint8_t> record = UserRecordBytes(1, 2, 0);
    ASSERT_EQ(client->Start(0, record.data(), record.size(), ISR_EQUAL), 0);
    std::vector<uint8_t> read(148, 0xFF);
    ASSERT_EQ(client->Read(read.data(), read.size(), ISR_EQUAL), 0);
    EXPECT_EQ(read, UserRecordBytes(1, 2, 0));

    std::vector<uint8_t> changed = UserRecordBytes(1, 2, 0x11);
    ASSERT_EQ(client->RewriteCurrent(changed.data(), changed.size()), 0);
    EXPECT_EQ(server->RecordOf(file, 1), changed);
    EXPECT_EQ(server->RecordOf(file, 0), UserRecordBytes(1, 1, 0));

    std::vector<uint8_t> absent = UserRecordBytes(9, 9, 0);
    EXPECT_EQ(client->Start(0, absent.data(), absent.size(), ISR_EQUAL), -1);
    EXPECT_EQ(client->Frame.isr, ISE_NOTFOUND);
}

void PutInt(std::vector<uint8_t>& frame, size_t offset, int32_t value) {
    rt::StoreLe32(frame.data() + offset, static_cast<uint32_t>(value));
}
void PutShort(std::vector<uint8_t>& frame, size_t offset, int16_t value) {
    rt::StoreLe16(frame.data() + offset, static_cast<uint16_t>(value));
}
// Takes the object's memory as it lies, so a comparison covers the member layout and unused bytes
// as well as the values.
std::vector<uint8_t> BytesOf(const RequestFrame& frame) {
    const auto* p = reinterpret_cast<const uint8_t*>(&frame);
    return {p, p + sizeof frame};
}

TEST_F(RemoteClientTest, IdentifyAndStartFramesMatchTheirGoldenBytes) {
    // The 7 put into the identification reply stays in the client's frame and comes out again at
    // byte 12 of the start request.
    ScriptFor(ISIDENTIFY, 0, Edit([](RequestFrame& reply) { reply.isr = 7; }));
    client->Identify(MakeIdentification("Orvane Sample Product X", "Group", "User"));
    client->SetKey(SK_GROUP_ID);
    std::vector<uint8_t> record = UserRecordBytes(3, 5, 0);
    client->Start(0, record.data(), record.size(), ISR_EQUAL);
    std::vector<RequestFrame> requests = server->Requests();
    ASSERT_EQ(requests.size(), 2u);

    std::vector<uint8_t> identify(1644, 0);
    PutInt(identify, 0, 0);
    PutInt(identify, 4, -1);
    PutInt(identify, 8, -1);
    // The names lie 21 bytes apart, at 548, 569 and 590. The product text has 23 characters, so it
    // is cut to 20 and a NUL follows it.
    std::memcpy(&identify[548], "Orvane Sample Produc", 20);
    std::memcpy(&identify[548 + 21], "Group", 5);
    std::memcpy(&identify[548 + 42], "User", 4);
    EXPECT_EQ(BytesOf(requests[0]), identify);

    std::vector<uint8_t> start(1644, 0);
    PutInt(start, 0, 1);
    PutInt(start, 4, 34);
    PutInt(start, 8, -1);
    PutInt(start, 12, 7);
    PutInt(start, 536, ISR_EQUAL);
    PutInt(start, 540, 0);
    PutInt(start, 548 + 4, 5);
    PutInt(start, 548 + 8, 3);
    PutShort(start, 1572, 0);
    PutShort(start, 1574, 2);
    // Two key parts of three shorts each: the group at record byte 8 for 4 bytes, then the user at
    // byte 4 for 4 bytes. The group comes first although it lies later in the record.
    const int16_t parts[] = {8, 4, KT_LONG, 4, 4, KT_LONG};
    for (int i = 0; i < 6; ++i) PutShort(start, 1576 + 2 * i, parts[i]);
    EXPECT_EQ(BytesOf(requests[1]), start);
}

TEST_F(RemoteClientTest, SendFileSplitsTheFileIntoBlocks) {
    struct Case {
        size_t size;
        std::vector<int32_t> lengths;
    };
    // 2500 bytes give 1024 + 1024 + 452; 2048 bytes divide evenly and no empty block follows. An
    // empty file sends nothing and gives -1.
    const Case cases[] = {{2500, {1024, 1024, 452}}, {2048, {1024, 1024}}, {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string local = "local/SCO" + std::to_string(c.size);
        const std::string bytes = Pattern(c.size);
        WriteFile(local, bytes);
        size_t before = server->Requests().size();
        int result = client->SendFile("?:\\OUT" + std::to_string(c.size), Win(local));
        EXPECT_EQ(result, c.lengths.empty() ? -1 : 0);

        std::vector<RequestFrame> requests = server->Requests();
        ASSERT_EQ(requests.size() - before, c.lengths.size());
        size_t offset = 0;
        for (size_t i = 0; i < c.lengths.size(); ++i) {
            const RequestFrame& frame = requests[before + i];
            EXPECT_EQ(frame.rq, ISSENDFILE);
            EXPECT_EQ(frame.nrec, static_cast<int32_t>(i + 1));
            EXPECT_EQ(frame.len, c.lengths[i]);
            EXPECT_STREQ(frame.file, ("?:\\OUT" + std::to_string(c.size)).c_str());
            std::string data(reinterpret_cast<const char*>(frame.data), sizeof frame.data);
            std::string expected = bytes.substr(offset, c.lengths[i]);
            // The area past the block's length must be zero: after the 452 bytes of the last
            // block, nothing of the block before may remain in the other 572.
            expected.resize(sizeof frame.data, '\0');
            EXPECT_EQ(data, expected);
            offset += c.lengths[i];
        }
        if (!c.lengths.empty()) {
            EXPECT_EQ(ReadFile("server/OUT" + std::to_string(c.size)), bytes);
        }
    }
}

TEST_F(RemoteClientTest, SendFileStoppedByTheServerEndsWithItsResult) {
    WriteFile("local/SCO", Pattern(2500));
    // The reply to block 2 reports length 0 with result 7, so the third block of 452 bytes is not
    // sent and SendFile hands the 7 on.
    ScriptFor(ISSENDFILE, 2, Edit([](RequestFrame& reply) {
                  reply.len = 0;
                  reply.rt = 7;
              }));
    EXPECT_EQ(client->SendFile("?:\\OUT", Win("local/SCO")), 7);
    EXPECT_EQ(server->Requests().size(), 2u);
    EXPECT_EQ(client->SendFile("?:\\OUT", Win("local/MISSING")), -1);
    EXPECT_EQ(server->Requests().size(), 2u);
}

TEST_F(RemoteClientTest, GetFileWritesTheBlocksUpToTheEnd) {
    WriteFile("server/GROUP.dat", Pattern(2500));
    WriteFile("local/GROUP.dat", "old");
    EXPECT_EQ(client->GetFile(Win("local/GROUP.dat"), "?:\\GROUP.dat"), 0);
    EXPECT_EQ(ReadFile("local/GROUP.dat"), Pattern(2500));
    // Three blocks carry the 2500 bytes, and a fourth request meets the end of the file.
    EXPECT_EQ(server->Requests().back().nrec, 4);

    // Length 0 means the end of the file, not a failure: the call gives 0 and the local file is
    // replaced by the 1024 bytes of block 1.
    ScriptFor(ISGETFILE, 2, Edit([](RequestFrame& reply) { reply.len = 0; }));
    EXPECT_EQ(client->GetFile(Win("local/GROUP.dat"), "?:\\GROUP.dat"), 0);
    EXPECT_EQ(ReadFile("local/GROUP.dat"), Pattern(1024)) << "an early end keeps what came";

    ScriptFor(ISGETFILE, 1, Edit([](RequestFrame& reply) { reply.len = 0; }));
    EXPECT_EQ(client->GetFile(Win("local/GROUP.dat"), "?:\\GROUP.dat"), 0);
    EXPECT_EQ(ReadFile("local/GROUP.dat"), "");
    EXPECT_FALSE(Exists("local/GROUP.dat.part"));
}

TEST_F(RemoteClientTest, FailedGetFileKeepsTheOldLocalFile) {
    struct Case {
        const char* what;
        const char* remote;
        int32_t block;
        ReplyScript script;
        int32_t blockLimit;
    };
    const Case cases[] = {
        {"oversized block", "?:\\GROUP.dat", 2, Edit([](RequestFrame& reply) { reply.len = 1025; }), 100},
        {"negative length", "?:\\GROUP.dat", 2, Edit([](RequestFrame& reply) { reply.len = -5; }), 100},
        {"failure mid-transfer", "?:\\GROUP.dat", 2, Edit([](RequestFrame& reply) { reply.rt = -1; }), 100},
        {"connection closed mid-transfer", "?:\\GROUP.dat", 3, CloseConnection(), 100},
        {"more blocks than allowed", "?:\\GROUP.dat", 0, {}, 2},
        {"no such remote file", "?:\\NONE.dat", 0, {}, 100},
        {"name outside the server's folder", "?:\\..\\GROUP.dat", 0, {}, 100},
    };
    WriteFile("server/GROUP.dat", Pattern(2500));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("local/GROUP.dat", "old");
        ASSERT_TRUE(client->Connect());
        // With a limit of 2 the transfer fails, as 2500 bytes need four requests. The limit is set
        // anew for each case because the client is shared.
        client->BlockLimit = c.blockLimit;
        ScriptFor(ISGETFILE, c.block, c.script);
        size_t before = server->Requests().size();
        EXPECT_EQ(client->GetFile(Win("local/GROUP.dat"), c.remote), -1);
        // Each failure, that of the name with two dots included, comes after at least one request,
        // so none of them is a refusal on the client's side before sending.
        EXPECT_GT(server->Requests().size(), before);
        EXPECT_EQ(ReadFile("local/GROUP.dat"), "old");
        EXPECT_FALSE(Exists("local/GROUP.dat.part"));
    }
}

TEST_F(RemoteClientTest, RequestLogWritesOneLinePerFrame) {
    client->Log = std::make_unique<TLogerr>(Win("rmisam.log"), IOF_TRUNC);
    ScriptFor(ISOPEN, 0, WrongIds(1));
    ASSERT_EQ(client->Open("?:\\DATA\\NONE", ISM_INOUT), -1);
    client->Log.reset();
    const std::string log = ReadFile("rmisam.log");
    // Three entries are expected: the request sent, the skipped reply as Err with its first eight
    // bytes, and the reply taken. FF FF FF FF is the wrong ID -1 and 15 00 00 00 is 21, the code
    // of the open request, both little-endian. The time takes 24 characters, which the last entry
    // matches by count alone. The 2 in that entry is ENOENT.
    std::regex line(R"(##\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}#SND#1644#   0#21#-1#  0#   0#\?:\\DATA\\NONE##
Err : FF FF FF FF 15 00 00 00
##.{24}#RCV#1644#   0#21#-1#  2#   0#\?:\\DATA\\NONE##
)");
    EXPECT_TRUE(std::regex_match(log, line)) << log;
}

}  // namespace
