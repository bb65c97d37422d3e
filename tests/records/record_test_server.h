// A record server for tests only: listens on loopback, answers the client's frames from an
// in-memory table of record files and a sandboxed folder, and can be told per request to
// misbehave (wrong IDs, silence, a frame cut short, a closed connection).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "records/request_frame.h"

namespace rectest {

struct ReplyScript {
    // Replies carrying another ID sent before the real one, with a pause between them.
    int wrongIdsBefore = 0;
    int wrongIdIntervalMs = 0;
    // No reply at all.
    bool silent = false;
    // The connection is closed instead of replying.
    bool close = false;
    // Above 0: only this many bytes of the reply go out, then the connection is closed.
    size_t cutAfter = 0;
    // Above 1: the reply goes out in this many pieces, with a pause before each but the first.
    int pieces = 0;
    int pieceIntervalMs = 0;
    // Last change to the reply before it goes.
    std::function<void(RequestFrame& reply)> edit;
};

inline ReplyScript WrongIds(int count, int intervalMs = 0) {
    ReplyScript script;
    script.wrongIdsBefore = count;
    script.wrongIdIntervalMs = intervalMs;
    return script;
}
inline ReplyScript Silence() {
    ReplyScript script;
    script.silent = true;
    return script;
}
inline ReplyScript CloseConnection() {
    ReplyScript script;
    script.close = true;
    return script;
}
inline ReplyScript CutAfter(size_t bytes) {
    ReplyScript script;
    script.cutAfter = bytes;
    return script;
}
inline ReplyScript InPieces(int pieces, int intervalMs) {
    ReplyScript script;
    script.pieces = pieces;
    script.pieceIntervalMs = intervalMs;
    return script;
}
inline ReplyScript Edit(std::function<void(RequestFrame& reply)> edit) {
    ReplyScript script;
    script.edit = std::move(edit);
    return script;
}

class RecordTestServer {
public:
    // Files of ISGETFILE and ISSENDFILE live inside this host folder and nowhere else.
    explicit RecordTestServer(std::string sandboxFolder);
    ~RecordTestServer();
    RecordTestServer(const RecordTestServer&) = delete;
    RecordTestServer& operator=(const RecordTestServer&) = delete;

    uint16_t Port() const { return port_; }
    void SetScript(std::function<ReplyScript(const RequestFrame& request)> script);
    // Every new connection is reset at once, before anything is read.
    void ResetOnAccept(bool on) { resetOnAccept_ = on; }
    // A record file the server opens by exactly this name.
    void AddRecordFile(const std::string& name, size_t recordLength, std::vector<std::vector<uint8_t>> records);
    std::vector<uint8_t> RecordOf(const std::string& name, size_t index);

    std::vector<RequestFrame> Requests();
    int WrongIdsSent() const { return wrongIdsSent_; }
    // Waits until this many connections have ended on the server's side.
    bool WaitForClosedConnections(int count, int timeoutMs);

private:
    struct RecordFile {
        size_t recordLength = 0;
        std::vector<std::vector<uint8_t>> records;
    };
    struct Connection {
        std::string currentFile;
        long position = -1;
    };

    void Run();
    void Serve(int fd);
    bool Answer(int fd, const RequestFrame& request, Connection& state);
    void Handle(const RequestFrame& request, RequestFrame& reply, Connection& state);
    // The records of the connection's open file; none, with the reply set to "not open".
    const RecordFile* OpenFile(const Connection& state, RequestFrame& reply) const;
    void HandleStart(const RequestFrame& request, RequestFrame& reply, Connection& state);
    void HandleRead(const RequestFrame& request, RequestFrame& reply, Connection& state);
    void HandleGetFile(const RequestFrame& request, RequestFrame& reply);
    void HandleSendFile(const RequestFrame& request, RequestFrame& reply);
    // Host path inside the sandbox for a name in Windows form; empty when it would leave it.
    std::string SandboxPath(const char* name) const;
    void NoteClosed();

    std::string sandbox_;
    int listenFd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> resetOnAccept_{false};
    std::atomic<int> wrongIdsSent_{0};
    std::mutex mutex_;
    std::condition_variable closedChanged_;
    int closedConnections_ = 0;
    std::function<ReplyScript(const RequestFrame&)> script_;
    std::map<std::string, RecordFile> files_;
    std::vector<RequestFrame> requests_;
    std::thread thread_;
};

}  // namespace rectest
