/*
 * Connects to a TCP peer and moves bytes over the connection. Connect and the reads turn their
 * time limit into one absolute deadline on the steady clock, so retries and partial results never
 * extend it. Connect resolves the host, tries its addresses in turn and keeps the first that
 * answers in fd_; while fd_ is -1, sending, waiting and reading fail with EBADF. Failures leave an
 * errno value in lastErrno_, whereas a time-out or a closed peer during a read comes back as a
 * WaitResult and leaves it unchanged.
 */
#include "platform/runtime/tcp_client.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace rt {

namespace {

// Network waits run on real time, whatever clock the program's timers use.
int64_t MonotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Never negative, because poll takes a negative time-out as no limit. Past the deadline it gives
// 0, so poll still checks once without waiting.
int RemainingMs(int64_t deadline) {
    int64_t left = deadline - MonotonicMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Polls one descriptor, retrying interrupted polls within the same deadline: 1 ready,
// 0 time-out, -1 failure.
int PollUntil(int fd, short events, int64_t deadline, short& revents) {
    for (;;) {
        pollfd entry{fd, events, 0};
        int result = poll(&entry, 1, RemainingMs(deadline));
        if (result < 0 && errno == EINTR) continue;
        revents = entry.revents;
        return result;
    }
}

// Connects one address within the deadline; the descriptor or -1 with errno set.
int ConnectAddress(const addrinfo& address, int64_t deadline) {
    // Non-blocking, so connect returns with EINPROGRESS instead of waiting and poll can bound the
    // wait.
    int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0) return -1;
    int err = 0;
    if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        err = errno;
        if (err == EINPROGRESS || err == EINTR) {
            short revents = 0;
            int ready = PollUntil(fd, POLLOUT, deadline, revents);
            if (ready == 0) {
                err = ETIMEDOUT;
            } else if (ready < 0) {
                err = errno;
            } else {
                // Writability only says that the attempt has ended. SO_ERROR holds its outcome,
                // and a 0 stored here replaces EINPROGRESS in err and marks success.
                socklen_t length = sizeof err;
                if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &length) != 0) err = errno;
            }
        }
    }
    // Back to blocking mode: SendAll relies on send waiting for room, while the reads pass
    // MSG_DONTWAIT themselves.
    if (err == 0) {
        int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) err = errno;
    }
    if (err != 0) {
        close(fd);
        // Set after close, which may itself change errno; Connect reads it from there.
        errno = err;
        return -1;
    }
    return fd;
}

}  // namespace

TcpClient::~TcpClient() { Close(); }

bool TcpClient::Connect(const std::string& host, uint16_t port, int timeoutMs) {
    // The earlier connection goes first, so a failed Connect leaves the client closed.
    Close();
    if (host.empty()) {
        lastErrno_ = EINVAL;
        return false;
    }
    int64_t deadline = MonotonicMs() + (timeoutMs > 0 ? timeoutMs : 0);
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* addresses = nullptr;
    std::string service = std::to_string(port);
    int resolved = getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses);
    if (resolved != 0) {
        // getaddrinfo has its own error codes; only EAI_SYSTEM leaves the cause in errno.
        lastErrno_ = resolved == EAI_SYSTEM ? errno : EHOSTUNREACH;
        return false;
    }
    int err = ETIMEDOUT;
    // The addresses share one deadline, so a slow one leaves less time for the next. If none
    // connects, the error of the last one tried is reported.
    for (addrinfo* address = addresses; address && fd_ < 0; address = address->ai_next) {
        fd_ = ConnectAddress(*address, deadline);
        if (fd_ < 0) err = errno;
    }
    freeaddrinfo(addresses);
    if (fd_ < 0) {
        lastErrno_ = err;
        return false;
    }
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A peer that stops reading must not hold a send forever.
    timeval sendLimit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    // A timeoutMs of 1500 gives 1 s and 500000 microseconds; at zero or below the option stays
    // unset.
    if (timeoutMs > 0) setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    lastErrno_ = 0;
    return true;
}

bool TcpClient::SendAll(const void* data, size_t size) {
    if (fd_ < 0) {
        lastErrno_ = EBADF;
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    size_t sent = 0;
    while (sent < size) {
        ssize_t put = send(fd_, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (put < 0) {
            if (errno == EINTR) continue;
            // A blocking send that runs into SO_SNDTIMEO reports EAGAIN, which callers see as a
            // time-out. The limit applies to each send call, not to the whole buffer.
            lastErrno_ = (errno == EAGAIN || errno == EWOULDBLOCK) ? ETIMEDOUT : errno;
            return false;
        }
        sent += static_cast<size_t>(put);
    }
    return true;
}

WaitResult TcpClient::WaitReadable(int timeoutMs) {
    if (fd_ < 0) {
        lastErrno_ = EBADF;
        return WaitResult::Failed;
    }
    short revents = 0;
    int ready = PollUntil(fd_, POLLIN, MonotonicMs() + (timeoutMs > 0 ? timeoutMs : 0), revents);
    if (ready < 0) {
        lastErrno_ = errno;
        return WaitResult::Failed;
    }
    if (ready == 0) return WaitResult::Timeout;
    // poll also reports a closed or failed connection as ready. Peeking at one byte tells these
    // cases apart and leaves the byte in place for ReadExact.
    char probe;
    ssize_t peeked;
    do {
        peeked = recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    } while (peeked < 0 && errno == EINTR);
    if (peeked > 0) return WaitResult::Ready;
    if (peeked == 0) return WaitResult::Closed;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return WaitResult::Timeout;
    lastErrno_ = errno;
    return WaitResult::Failed;
}

WaitResult TcpClient::ReadExact(void* data, size_t size, int timeoutMs, size_t* received) {
    size_t count = 0;
    // Counts straight into the caller's variable when there is one, so every early return leaves
    // the right number there.
    size_t& got = received != nullptr ? *received : count;
    got = 0;
    if (fd_ < 0) {
        lastErrno_ = EBADF;
        return WaitResult::Failed;
    }
    int64_t deadline = MonotonicMs() + (timeoutMs > 0 ? timeoutMs : 0);
    char* bytes = static_cast<char*>(data);
    while (got < size) {
        short revents = 0;
        int ready = PollUntil(fd_, POLLIN, deadline, revents);
        if (ready < 0) {
            lastErrno_ = errno;
            return WaitResult::Failed;
        }
        if (ready == 0) return WaitResult::Timeout;
        ssize_t part = recv(fd_, bytes + got, size - got, MSG_DONTWAIT);
        if (part < 0) {
            // Nothing was read, so poll again with what is left of the same deadline.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            lastErrno_ = errno;
            return WaitResult::Failed;
        }
        if (part == 0) return WaitResult::Closed;
        got += static_cast<size_t>(part);
    }
    return WaitResult::Ready;
}

void TcpClient::Close() {
    if (fd_ >= 0) {
        // Leaves lastErrno_ alone, so the cause of a failure can still be read after closing.
        close(fd_);
        fd_ = -1;
    }
}

}  // namespace rt
