/*
 * Runs a small record server on a loopback port, with one background thread that serves one
 * connection at a time. Run accepts, Serve gathers bytes into whole request frames, and Answer
 * logs each frame, asks the script how to behave and has Handle work out the reply. The record
 * files, the script, the request log and the count of closed connections are shared with the test
 * thread under mutex_; the open file and position belong to a single connection.
 */
#include "tests/records/record_test_server.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "isam/isam.h"

namespace rectest {

namespace {

// Bounds how long an idle loop sleeps before it looks at stopping_ again.
constexpr int PollMs = 20;

// send may take only part of the data, so the loop goes on with the rest. MSG_NOSIGNAL turns a
// write to a closed connection into an error instead of a signal that would end the test process.
bool SendBytes(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t put = send(fd, bytes, size, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

RecordTestServer::RecordTestServer(std::string sandboxFolder) : sandbox_(std::move(sandboxFolder)) {
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one, which getsockname reads back. If any step fails,
    // port_ stays 0.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listenFd_ >= 0 && bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        listen(listenFd_, 4) == 0 && getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port_ = ntohs(address.sin_port);
    }
    thread_ = std::thread([this] { Run(); });
}

// The thread must end before the socket is closed, since Run polls and accepts on that descriptor
// until it sees stopping_.
RecordTestServer::~RecordTestServer() {
    stopping_ = true;
    thread_.join();
    if (listenFd_ >= 0) close(listenFd_);
}

void RecordTestServer::SetScript(std::function<ReplyScript(const RequestFrame&)> script) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_ = std::move(script);
}

void RecordTestServer::AddRecordFile(const std::string& name, size_t recordLength,
                                     std::vector<std::vector<uint8_t>> records) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Pads with zeros or cuts, so every record has the declared length. Reads and rewrites copy
    // whole records, so recordLength must not exceed the frame's data area.
    for (auto& record : records) record.resize(recordLength);
    files_[name] = RecordFile{recordLength, std::move(records)};
}

std::vector<uint8_t> RecordTestServer::RecordOf(const std::string& name, size_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = files_.find(name);
    if (found == files_.end() || index >= found->second.records.size()) return {};
    return found->second.records[index];
}

std::vector<RequestFrame> RecordTestServer::Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

bool RecordTestServer::WaitForClosedConnections(int count, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The count covers the server's whole life: after two closed connections, waiting for 3 needs
    // just one more. Returns false if the time runs out first.
    return closedChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return closedConnections_ >= count; });
}

void RecordTestServer::NoteClosed() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++closedConnections_;
    closedChanged_.notify_all();
}

void RecordTestServer::Run() {
    while (!stopping_ && listenFd_ >= 0) {
        pollfd entry{listenFd_, POLLIN, 0};
        if (poll(&entry, 1, PollMs) <= 0) continue;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        if (resetOnAccept_) {
            // Lingering for zero seconds makes close send a reset instead of an orderly shutdown.
            linger reset{1, 0};
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        } else {
            // Without a send limit, a client that stops reading could block this thread, and with
            // it the join in the destructor.
            timeval limit{2, 0};
            setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            Serve(fd);
        }
        // Closed before it is counted, so a test woken by the count knows that the descriptor is
        // already gone.
        close(fd);
        NoteClosed();
    }
}

// Frames have a fixed size and no separators, so bytes collect in request until it is full,
// however the network splits them. The state starts afresh here, so a new connection has no open
// file.
void RecordTestServer::Serve(int fd) {
    Connection state;
    RequestFrame request;
    size_t got = 0;
    while (!stopping_) {
        pollfd entry{fd, POLLIN, 0};
        if (poll(&entry, 1, PollMs) <= 0) continue;
        ssize_t part = recv(fd, reinterpret_cast<char*>(&request) + got, sizeof request - got, 0);
        if (part < 0 && errno == EINTR) continue;
        if (part <= 0) return;
        got += static_cast<size_t>(part);
        if (got < sizeof request) continue;
        got = 0;
        if (!Answer(fd, request, state)) return;
    }
}

// Returns false when the connection must end. The request is logged before the script decides, so
// Requests also shows frames that got no answer. Closed or silent requests never reach Handle and
// change no records, whereas a cut reply comes after the request took effect.
bool RecordTestServer::Answer(int fd, const RequestFrame& request, Connection& state) {
    ReplyScript script;
    {
        // The lock ends before any sending or sleeping, so the test can query the server
        // meanwhile. The script itself runs under it and must not call members that lock mutex_.
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        if (script_) script = script_(request);
    }
    if (script.close) return false;
    if (script.silent) return true;

    // Starting from a copy returns the ID and other fields unchanged; Handle overwrites only what
    // the answer needs.
    RequestFrame reply = request;
    Handle(request, reply, state);
    if (script.edit) script.edit(reply);

    for (int i = 0; i < script.wrongIdsBefore && !stopping_; ++i) {
        RequestFrame wrong = reply;
        // Counts down from the request's ID: for request 10 and three wrong replies, the IDs are
        // 9, 8 and 7, never 10.
        wrong.ID = request.ID - 1 - i;
        if (!SendBytes(fd, &wrong, sizeof wrong)) return false;
        ++wrongIdsSent_;
        if (script.wrongIdIntervalMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(script.wrongIdIntervalMs));
    }
    if (script.cutAfter > 0) {
        // The minimum keeps a larger cutAfter within the frame; the connection ends in either
        // case.
        SendBytes(fd, &reply, std::min(script.cutAfter, sizeof reply));
        return false;
    }
    const size_t pieces = static_cast<size_t>(std::max(script.pieces, 1));
    const auto* bytes = reinterpret_cast<const char*>(&reply);
    for (size_t i = 0; i < pieces && !stopping_; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(script.pieceIntervalMs));
        // Computing both ends from the total leaves no gap or overlap. Ten bytes in three pieces
        // would split at 3 and 6, giving 3, 3 and 4 bytes.
        const size_t from = sizeof reply * i / pieces;
        const size_t to = sizeof reply * (i + 1) / pieces;
        if (!SendBytes(fd, bytes + from, to - from)) return false;
    }
    return true;
}

void RecordTestServer::Handle(const RequestFrame& request, RequestFrame& reply, Connection& state) {
    std::lock_guard<std::mutex> lock(mutex_);
    reply.rt = 0;
    reply.isr = 0;
    switch (request.rq) {
    case ISIDENTIFY: break;
    case ISOPEN: {
        // The name may fill the whole field without a closing zero, so the length is bounded.
        std::string name(request.file, strnlen(request.file, sizeof request.file));
        if (files_.count(name)) {
            state.currentFile = name;
            // -1 means no current record, and ISR_NEXT from there yields the first one. A failed
            // open leaves the earlier file and position in place.
            state.position = -1;
        } else {
            reply.rt = -1;
            reply.isr = ENOENT;
        }
        break;
    }
    case ISSTART: HandleStart(request, reply, state); break;
    case ISREAD: HandleRead(request, reply, state); break;
    case ISREWCURR: {
        auto found = files_.find(state.currentFile);
        // A rewrite needs a position set by an earlier start or read on this connection.
        if (found == files_.end() || state.position < 0 ||
            state.position >= static_cast<long>(found->second.records.size())) {
            reply.rt = -1;
            reply.isr = ISE_NOCURRENT;
            break;
        }
        auto& record = found->second.records[state.position];
        std::memcpy(record.data(), request.data, record.size());
        break;
    }
    case ISGETFILE: HandleGetFile(request, reply); break;
    case ISSENDFILE: HandleSendFile(request, reply); break;
    default: reply.rt = -1; reply.isr = ISE_BADARG;
    }
}

// The pointer leads into files_, so it is valid only while the caller holds mutex_, as Handle
// does.
const RecordTestServer::RecordFile* RecordTestServer::OpenFile(const Connection& state, RequestFrame& reply) const {
    auto found = files_.find(state.currentFile);
    if (found != files_.end()) return &found->second;
    reply.rt = -1;
    reply.isr = ISE_NOTOPEN;
    return nullptr;
}

// Takes the first record, in stored order, whose bytes equal the request's in every key part; the
// request's mode is not looked at. A key without parts matches the first record, and a failed
// search keeps the old position.
void RecordTestServer::HandleStart(const RequestFrame& request, RequestFrame& reply, Connection& state) {
    const RecordFile* file = OpenFile(state, reply);
    if (file == nullptr) return;
    const auto& records = file->records;
    const FrameKeySpec& key = request.keydesc;
    int parts = std::clamp<int>(key.nparts, 0, FrameKeyParts);
    for (size_t n = 0; n < records.size(); ++n) {
        bool same = true;
        for (int p = 0; p < parts && same; ++p) {
            size_t start = static_cast<size_t>(key.parts[p].start);
            size_t length = static_cast<size_t>(key.parts[p].length);
            same = start + length <= records[n].size() &&
                   std::memcmp(records[n].data() + start, request.data + start, length) == 0;
        }
        if (same) {
            state.position = static_cast<long>(n);
            return;
        }
    }
    reply.rt = -1;
    reply.isr = ISE_NOTFOUND;
}

void RecordTestServer::HandleRead(const RequestFrame& request, RequestFrame& reply, Connection& state) {
    const RecordFile* file = OpenFile(state, reply);
    if (file == nullptr) return;
    const auto& records = file->records;
    long position = state.position;
    // Only the low byte selects the move; any mode but first and next rereads the current record.
    switch (request.mode & 0xFF) {
    case ISR_FIRST: position = 0; break;
    case ISR_NEXT: position += 1; break;
    default: break;
    }
    // The position is stored only after this check. With two records, a next from position 1 tries
    // 2, fails and stays at 1, so repeating it gives the same end-of-file error.
    if (position < 0 || position >= static_cast<long>(records.size())) {
        reply.rt = -1;
        reply.isr = ISE_ENDFILE;
        return;
    }
    state.position = position;
    // The reply began as a copy of the request, so this keeps request bytes from showing after a
    // short record.
    std::memset(reply.data, 0, sizeof reply.data);
    std::memcpy(reply.data, records[position].data(), records[position].size());
}

// "C:\data\a.txt" becomes the sandbox folder plus "/data/a.txt". A name with no real part, such as
// "C:\", gives an empty string rather than the folder itself.
std::string RecordTestServer::SandboxPath(const char* name) const {
    std::string text(name, strnlen(name, FrameFileSize));
    if (text.size() >= 2 && text[1] == ':') text.erase(0, 2);
    std::replace(text.begin(), text.end(), '\\', '/');
    std::stringstream parts(text);
    std::string part;
    std::string path = sandbox_;
    bool any = false;
    while (std::getline(parts, part, '/')) {
        if (part.empty() || part == ".") continue;
        if (part == "..") return {};
        path += "/" + part;
        any = true;
    }
    return any ? path : std::string();
}

void RecordTestServer::HandleGetFile(const RequestFrame& request, RequestFrame& reply) {
    std::string path = SandboxPath(request.file);
    std::ifstream in(path, std::ios::binary);
    if (path.empty() || !in || request.nrec < 1) {
        reply.rt = -1;
        reply.isr = ENOENT;
        reply.len = 0;
        return;
    }
    // Blocks count from 1, so block 3 starts after two full data areas. The last block reports a
    // smaller len, and one past the end reports 0.
    in.seekg(static_cast<std::streamoff>(request.nrec - 1) * FrameDataSize);
    std::memset(reply.data, 0, sizeof reply.data);
    in.read(reinterpret_cast<char*>(reply.data), FrameDataSize);
    reply.len = static_cast<int32_t>(std::max<std::streamsize>(in.gcount(), 0));
}

void RecordTestServer::HandleSendFile(const RequestFrame& request, RequestFrame& reply) {
    std::string path = SandboxPath(request.file);
    if (path.empty() || request.len < 0 || request.len > static_cast<int32_t>(FrameDataSize)) {
        reply.rt = -1;
        reply.isr = ENOENT;
        return;
    }
    // Block 1 starts the file anew and any other number appends, so blocks must arrive in order,
    // each once.
    std::ofstream out(path, request.nrec == 1 ? std::ios::binary | std::ios::trunc : std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(request.data), request.len);
    if (!out) {
        reply.rt = -1;
        reply.isr = EIO;
    }
}

}  // namespace rectest
