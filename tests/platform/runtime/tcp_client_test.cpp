/*
 * Runs rt::TcpClient against a real loopback socket in the same process. Listener plays the
 * server: its constructor binds and listens, a client connects, and Accept must then come before
 * Send, Receive or ClosePeer, which work on the one accepted peer. The tests go through partial
 * reads, time-outs, a peer that closes, and connections that are refused or never answered.
 */
#include "platform/runtime/tcp_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace {

// A loopback listener on a port of its own.
class Listener {
public:
    explicit Listener(int backlog = 4) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // sin_port is still zero, so the kernel picks a free port; getsockname below reads back
        // which one it was.
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, backlog);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() {
        if (peer_ >= 0) close(peer_);
        close(fd_);
    }
    uint16_t Port() const { return port_; }
    // The kernel finishes handshakes on its own and queues them, so a client's Connect can succeed
    // before this is called on the same thread.
    int Accept() { return peer_ = accept(fd_, nullptr, nullptr); }
    // With MSG_NOSIGNAL a peer that has gone gives an error instead of a SIGPIPE, which would end
    // the whole test program.
    void Send(const std::string& bytes) { send(peer_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void ClosePeer() {
        close(peer_);
        // Keeps the destructor from closing the same number again, which may by then belong to
        // another descriptor.
        peer_ = -1;
    }
    // Loops because recv may hand over less than asked. A close or an error ends the loop early,
    // and the result is cut to the bytes that came.
    std::string Receive(size_t size) {
        std::string bytes(size, '\0');
        size_t got = 0;
        while (got < size) {
            ssize_t part = recv(peer_, bytes.data() + got, size - got, 0);
            if (part <= 0) break;
            got += static_cast<size_t>(part);
        }
        bytes.resize(got);
        return bytes;
    }

private:
    int fd_ = -1;
    int peer_ = -1;
    uint16_t port_ = 0;
};

TEST(RuntimeTcpClientTest, ExchangesDataOverPartialReads) {
    Listener listener;
    rt::TcpClient client;
    ASSERT_TRUE(client.Connect("127.0.0.1", listener.Port(), 2000));
    EXPECT_TRUE(client.IsOpen());
    ASSERT_GE(listener.Accept(), 0);

    ASSERT_TRUE(client.SendAll("request", 7));
    EXPECT_EQ(listener.Receive(7), "request");

    EXPECT_EQ(client.WaitReadable(0), rt::WaitResult::Timeout);
    // Seven bytes go out as 2 + 3 + 2 with 20 ms between them, so ReadExact has to gather them
    // over several reads.
    std::thread server([&] {
        listener.Send("ab");
        usleep(20000);
        listener.Send("cde");
        usleep(20000);
        listener.Send("fg");
    });
    char reply[7];
    EXPECT_EQ(client.ReadExact(reply, sizeof reply, 5000), rt::WaitResult::Ready);
    server.join();
    EXPECT_EQ(std::string(reply, sizeof reply), "abcdefg");
    // Asking for no bytes is done at once, even with no time allowed.
    EXPECT_EQ(client.ReadExact(reply, 0, 0), rt::WaitResult::Ready);
}

TEST(RuntimeTcpClientTest, TimeOutsAndAClosingPeer) {
    Listener listener;
    rt::TcpClient client;
    ASSERT_TRUE(client.Connect("localhost", listener.Port(), 2000));
    ASSERT_GE(listener.Accept(), 0);

    EXPECT_EQ(client.WaitReadable(30), rt::WaitResult::Timeout);
    listener.Send("xyz");
    EXPECT_EQ(client.WaitReadable(2000), rt::WaitResult::Ready);
    char buffer[8];
    // Only part of what is asked arrives in time.
    EXPECT_EQ(client.ReadExact(buffer, 5, 50), rt::WaitResult::Timeout);

    listener.ClosePeer();
    EXPECT_EQ(client.WaitReadable(2000), rt::WaitResult::Closed);
    EXPECT_EQ(client.ReadExact(buffer, 4, 2000), rt::WaitResult::Closed);
    // Sending to a closed peer fails as a result, never as SIGPIPE.
    bool failed = false;
    // The first send after the close can still succeed, because the peer's reset has yet to come
    // back. Up to 100 tries a millisecond apart give it time to arrive.
    for (int i = 0; i < 100 && !failed; ++i) {
        failed = !client.SendAll("data", 4);
        usleep(1000);
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(client.LastErrno() == EPIPE || client.LastErrno() == ECONNRESET) << client.LastErrno();

    client.Close();
    EXPECT_FALSE(client.IsOpen());
    EXPECT_FALSE(client.SendAll("x", 1));
    EXPECT_EQ(client.LastErrno(), EBADF);
    EXPECT_EQ(client.WaitReadable(0), rt::WaitResult::Failed);
    EXPECT_EQ(client.ReadExact(buffer, 1, 0), rt::WaitResult::Failed);
}

TEST(RuntimeTcpClientTest, ConnectFailures) {
    rt::TcpClient client;
    EXPECT_FALSE(client.Connect("", 80, 100));
    EXPECT_EQ(client.LastErrno(), EINVAL);

    uint16_t unused;
    {
        Listener closed;
        // The listener gives its port up at the end of this block, which leaves a number that was
        // valid a moment ago and has nobody listening.
        unused = closed.Port();
    }
    EXPECT_FALSE(client.Connect("127.0.0.1", unused, 2000));
    EXPECT_EQ(client.LastErrno(), ECONNREFUSED);
    EXPECT_FALSE(client.IsOpen());
}

TEST(RuntimeTcpClientTest, ConnectGivesUpAtItsTimeOut) {
    // A listener whose queue is full lets further handshakes go unanswered.
    Listener listener(0);
    std::vector<rt::TcpClient> fillers(4);
    // Whether a filler connects or runs into its 50 ms limit does not matter. The vector keeps
    // them all alive so that the queue stays full for the client below.
    for (rt::TcpClient& filler : fillers) filler.Connect("127.0.0.1", listener.Port(), 50);
    rt::TcpClient client;
    EXPECT_FALSE(client.Connect("127.0.0.1", listener.Port(), 100));
    EXPECT_EQ(client.LastErrno(), ETIMEDOUT);
}

}  // namespace
