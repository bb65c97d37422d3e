// Blocking TCP client: every wait is bounded, failures are results (no SIGPIPE, no throw).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace rt {

enum class WaitResult { Ready, Timeout, Closed, Failed };

class TcpClient {
public:
    TcpClient() = default;
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Host name or dotted address; an empty host fails. Connecting waits at most timeoutMs.
    bool Connect(const std::string& host, uint16_t port, int timeoutMs);
    bool IsOpen() const { return fd_ >= 0; }
    // Sends every byte or fails; a peer that takes nothing for the connect time-out fails it.
    bool SendAll(const void* data, size_t size);
    // Waits until data can be read (or the peer has closed).
    WaitResult WaitReadable(int timeoutMs);
    // Reads exactly size bytes over partial reads, waiting at most timeoutMs in all. When
    // given, received tells how many bytes came, also when the read ends early.
    WaitResult ReadExact(void* data, size_t size, int timeoutMs, size_t* received = nullptr);
    void Close();
    // errno of the last failure.
    int LastErrno() const { return lastErrno_; }

private:
    int fd_ = -1;
    int lastErrno_ = 0;
};

}  // namespace rt
