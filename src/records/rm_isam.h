// The record server's client: one TCP connection, one fixed-size frame per request, and the
// reply that carries the request's sequence number. Every wait is bounded; every failure is
// a result of -1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "foundation/logerr.h"
#include "platform/runtime/tcp_client.h"
#include "records/isam_call.h"
#include "records/request_frame.h"

// The identification block, each text cut to 20 characters.
IdentificationBlock MakeIdentification(std::string_view product, std::string_view group, std::string_view user);

// A local file's name on the record server: its full path with '?' for the drive letter.
std::string RemoteName(std::string_view localPath);

class rmIsam : public isamCall {
public:
    int32_t Sequence = 0;
    int32_t Timeouts = 0;
    // The request log; none is attached by the program.
    std::unique_ptr<TLogerr> Log;
    // One wait for reply data, in milliseconds.
    int32_t Timeout = 0;
    rt::TcpClient Socket;
    // The current request; after a request, its reply.
    RequestFrame Frame{};

    // Waits of one time-out that bring no reply data before a request gives up; slow data or
    // stale replies end it once ExchangePeriods times as many periods have passed.
    int32_t WaitLimit = 3;
    static constexpr int32_t ExchangePeriods = 2;
    // Replies with another sequence number one request skips before it gives up.
    int32_t StaleLimit = 64;
    // Blocks one GetFile takes at most (16 MB).
    int32_t BlockLimit = 16384;

    rmIsam(std::string host, uint16_t port, int32_t timeoutMs);
    ~rmIsam();

    bool Connect();
    void Disconnect();
    bool IsConnected() const { return Socket.IsOpen(); }

    int Identify(const IdentificationBlock& block);
    int Open(std::string_view name, int mode);
    int Start(int keyLength, const void* record, size_t recordLength, int mode);
    // Copies exactly recordLength bytes of the reply into the record, only on success.
    int Read(void* record, size_t recordLength, int mode);
    int RewriteCurrent(const void* record, size_t recordLength);
    // Whole records only: a pointer here would send the pointer's bytes.
    template <class Record>
    static constexpr bool IsRecord = std::is_trivially_copyable_v<Record> && !std::is_pointer_v<Record>;
    template <class Record>
    int Start(int keyLength, const Record& record, int mode) {
        static_assert(IsRecord<Record>);
        return Start(keyLength, &record, sizeof record, mode);
    }
    template <class Record>
    int Read(Record& record, int mode) {
        static_assert(IsRecord<Record>);
        return Read(&record, sizeof record, mode);
    }
    template <class Record>
    int RewriteCurrent(const Record& record) {
        static_assert(IsRecord<Record>);
        return RewriteCurrent(&record, sizeof record);
    }

    // The local file is replaced only when the whole file arrived; otherwise it stays as it
    // was and the result is -1.
    int GetFile(std::string_view localPath, std::string_view remoteName);
    // The last reply's result, also when the server stopped the transfer before the end of
    // the file; -1 when nothing was sent or the local file could not be read.
    int SendFile(std::string_view remoteName, std::string_view localPath);

    int Transact(int32_t code);
    void LogLine(const char* tag, int byteCount);

private:
    bool SetFileName(std::string_view name);
    bool SetData(const void* data, size_t size);
    void LogMismatch(const RequestFrame& reply);

    std::string host_;
    uint16_t port_ = 0;
};
