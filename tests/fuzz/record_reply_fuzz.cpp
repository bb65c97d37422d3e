// Record-server replies: a loopback server answers each request frame of one client session
// with the input's next 1644 bytes (a short last piece is sent and the connection closed).
// Unless the first byte's low bit is set, each reply carries the request's sequence number,
// so the replies reach past the sequence check.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "fuzz_support.h"
#include "records/rm_isam.h"

namespace {

constexpr int32_t ReplyTimeoutMs = 20;

bool ReadWhole(int fd, void* data, size_t size) {
    auto* bytes = static_cast<uint8_t*>(data);
    while (size > 0) {
        const ssize_t got = ::recv(fd, bytes, size, 0);
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

void SendWhole(int fd, const void* data, size_t size) {
    auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent <= 0) return;
        bytes += sent;
        size -= static_cast<size_t>(sent);
    }
}

// Serves one session at a time, from the replies the harness hands it.
class ReplyServer {
public:
    ReplyServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        port_ = ntohs(address.sin_port);
        std::thread([this] { Run(); }).detach();
    }

    uint16_t Port() const { return port_; }

    void Begin(std::string_view replies, bool keepIds) {
        std::lock_guard<std::mutex> lock(mutex_);
        replies_.assign(replies);
        keepIds_ = keepIds;
        done_ = false;
    }
    // Waits until the server has ended the session the client closed.
    void End() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return done_; });
    }

private:
    void Run() {
        for (;;) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::string replies;
            bool keepIds = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                replies = replies_;
                keepIds = keepIds_;
            }
            Serve(fd, replies, keepIds);
            ::close(fd);
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
            changed_.notify_all();
        }
    }

    static void Serve(int fd, const std::string& replies, bool keepIds) {
        size_t at = 0;
        RequestFrame request;
        while (ReadWhole(fd, &request, sizeof request)) {
            if (at >= replies.size()) return;
            const size_t n = std::min(sizeof(RequestFrame), replies.size() - at);
            RequestFrame reply{};
            std::memcpy(&reply, replies.data() + at, n);
            at += n;
            if (!keepIds) reply.ID = request.ID;
            SendWhole(fd, &reply, n);
            if (n < sizeof reply) return;
        }
        // The client closed: wait for nothing more.
    }

    int listener_ = -1;
    uint16_t port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string replies_;
    bool keepIds_ = false;
    bool done_ = true;
};

ReplyServer& Server() {
    static ReplyServer* server = new ReplyServer;
    return *server;
}

// False when no connection was made (no session to wait for).
bool RunSession(uint16_t port) {
    rmIsam client("127.0.0.1", port, ReplyTimeoutMs);
    client.WaitLimit = 2;
    client.BlockLimit = 64;
    if (!client.Connect()) return false;
    client.Identify(MakeIdentification("DEMO", "GROUP", "USER"));
    client.Open("DEMO\\GB\\USERS", 2);
    uint8_t record[200] = {1, 2, 3};
    client.Start(4, record, sizeof record, 5);
    client.Read(record, sizeof record, 2);
    client.RewriteCurrent(record, sizeof record);
    client.GetFile("RM\\GOT.DAT", "REMOTE.DAT");
    client.SendFile("REMOTE.DAT", "RM\\SEND.DAT");
    client.Transact(ISCLOSE);
    client.Disconnect();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        orv_fuzz::WriteFile("RM/SEND.DAT", std::string(2500, 'S'));
        return true;
    }();
    (void)ready;
    orv_fuzz::InputReader input(data, size);
    const bool keepIds = (input.Byte() & 1) != 0;
    ReplyServer& server = Server();
    server.Begin(input.Rest(), keepIds);
    if (RunSession(server.Port())) server.End();
    return 0;
}
