/*
 * Carries ISAM requests to the record server over one socket, a whole frame out and a whole frame
 * back. Each operation fills the shared Frame and calls Transact, which numbers it, sends it and
 * waits for the reply with the same number. That reply then replaces Frame, so results such as the
 * data must be taken from it before the next request. Connect must have succeeded first, as
 * Transact does not connect by itself.
 */
#include "records/rm_isam.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/runtime/clock.h"

namespace {

// The steady clock keeps deadlines unaffected when the system time is set.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void CopyText(char* field, std::string_view text) {
    // One byte is kept for the terminator, so texts are cut to 20 characters.
    size_t n = std::min(text.size(), IdentFieldSize - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

// The local time in the 24 characters of the runtime's asctime.
std::string LocalTimeText() {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = rt::WallTime();
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    // The day is padded to three places, so a one-digit day has two spaces before it and a
    // four-digit year makes exactly 24 characters.
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", days[local.tm_wday % 7],
                  months[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);
    return text;
}

}  // namespace

IdentificationBlock MakeIdentification(std::string_view product, std::string_view group, std::string_view user) {
    IdentificationBlock block{};
    CopyText(block.product, product);
    CopyText(block.group, group);
    CopyText(block.user, user);
    return block;
}

rmIsam::rmIsam(std::string host, uint16_t port, int32_t timeoutMs)
    : Timeout(timeoutMs), host_(std::move(host)), port_(port) {}

rmIsam::~rmIsam() { Disconnect(); }

bool rmIsam::Connect() {
    // An open connection is kept, so calling this again costs nothing.
    if (!Socket.IsOpen()) Socket.Connect(host_, port_, Timeout);
    return Socket.IsOpen();
}

void rmIsam::Disconnect() { Socket.Close(); }

int rmIsam::Transact(int32_t code) {
    Frame.rq = code;
    // Preset to failure, so that Frame does not show the previous reply's result when this
    // exchange ends early.
    Frame.rt = -1;
    if (!Socket.IsOpen()) {
        Frame.isr = -2;
        return -1;
    }
    const int32_t id = Sequence++;
    Frame.ID = id;
    if (!Socket.SendAll(&Frame, sizeof Frame)) {
        Disconnect();
        return -1;
    }
    LogLine("SND", static_cast<int>(sizeof Frame));

    // A request that ends without its reply drops the connection: a reply coming later would
    // answer the next request, and every later request fails at once instead of waiting.
    const int64_t period = std::max(Timeout, 1);
    // The limit for the whole exchange, however the bytes trickle in. With Timeout 500 and
    // WaitLimit 4 it is 2000 ms times ExchangePeriods; the 64-bit period keeps the product from
    // overflowing an int.
    const int64_t end = NowMs() + period * std::max(WaitLimit, 1) * ExchangePeriods;
    RequestFrame reply;
    auto* bytes = reinterpret_cast<char*>(&reply);
    size_t have = 0;
    int32_t idle = 0;
    int32_t skipped = 0;
    for (;;) {
        const int64_t left = end - NowMs();
        if (left <= 0) break;
        // Waits one period at most, and less when the deadline is nearer.
        const rt::WaitResult waited = Socket.WaitReadable(static_cast<int>(std::min(period, left)));
        if (waited == rt::WaitResult::Timeout) {
            ++Timeouts;
            // A frame begun and then left unfinished for a whole wait is a failed read.
            if (have > 0 || ++idle >= std::max(WaitLimit, 1)) break;
            continue;
        }
        if (waited != rt::WaitResult::Ready) break;
        size_t got = 0;
        // Continues behind the bytes already received, so a frame may arrive in several pieces.
        const rt::WaitResult read = Socket.ReadExact(bytes + have, sizeof reply - have, 0, &got);
        have += got;
        // The rest of the frame is still on its way.
        if (read == rt::WaitResult::Timeout) continue;
        if (read != rt::WaitResult::Ready) break;
        have = 0;
        // The stale frame has been read whole, so the next read starts at a frame boundary.
        // StaleLimit ends the exchange if such frames keep coming.
        if (reply.ID != id) {
            LogMismatch(reply);
            if (++skipped >= StaleLimit) break;
            continue;
        }
        Frame = reply;
        LogLine("RCV", static_cast<int>(sizeof Frame));
        // A negative result from the server is still a complete exchange, so the connection stays
        // open.
        return Frame.rt;
    }
    Disconnect();
    return -1;
}

int rmIsam::Identify(const IdentificationBlock& block) {
    SetData(&block, sizeof block);
    return Transact(ISIDENTIFY);
}

int rmIsam::Open(std::string_view name, int mode) {
    if (!SetFileName(name)) return -1;
    Frame.mode = mode;
    return Transact(ISOPEN);
}

int rmIsam::Start(int keyLength, const void* record, size_t recordLength, int mode) {
    if (!SetData(record, recordLength)) return -1;
    // Resetting the descriptor leaves keylen, reserved and root zero; only the flags, the count
    // and the parts come from Key.
    Frame.keydesc = FrameKeySpec{};
    Frame.keydesc.flags = Key.flags;
    Frame.keydesc.nparts = Key.nparts;
    std::memcpy(Frame.keydesc.parts, Key.parts, sizeof Key.parts);
    Frame.len = keyLength;
    Frame.mode = mode;
    return Transact(ISSTART);
}

int rmIsam::Read(void* record, size_t recordLength, int mode) {
    // Checked before sending, so a length that the frame cannot hold costs no exchange.
    if (recordLength > FrameDataSize) return -1;
    Frame.mode = mode;
    int result = Transact(ISREAD);
    // On failure the caller's buffer keeps its old content.
    if (result >= 0) std::memcpy(record, Frame.data, recordLength);
    return result;
}

int rmIsam::RewriteCurrent(const void* record, size_t recordLength) {
    if (!SetData(record, recordLength)) return -1;
    return Transact(ISREWCURR);
}

bool rmIsam::SetFileName(std::string_view name) {
    // A name cut to fit would reach another file.
    if (name.size() >= FrameFileSize) return false;
    // Clearing the field first removes the rest of a longer earlier name and leaves the new one
    // terminated.
    std::memset(Frame.file, 0, sizeof Frame.file);
    std::memcpy(Frame.file, name.data(), name.size());
    return true;
}

bool rmIsam::SetData(const void* data, size_t size) {
    if (size > FrameDataSize) return false;
    // The whole area is sent each time, so bytes of an earlier record must not remain behind a
    // shorter one.
    std::memset(Frame.data, 0, sizeof Frame.data);
    if (size > 0) std::memcpy(Frame.data, data, size);
    return true;
}

void rmIsam::LogLine(const char* tag, int byteCount) {
    if (!Log) return;
    // The file field may come from a reply without a terminator, so its printed length is bounded
    // by the field size.
    Log->Print("##%.24s#%s#%4d#%4d#%2d#%2d#%3d#%4d#%.*s##", LocalTimeText().c_str(), tag, byteCount, Frame.ID, Frame.rq,
               Frame.rt, Frame.isr, Frame.nrec, static_cast<int>(strnlen(Frame.file, sizeof Frame.file)), Frame.file);
}

void rmIsam::LogMismatch(const RequestFrame& reply) {
    if (!Log) return;
    const auto* b = reinterpret_cast<const uint8_t*>(&reply);
    // These eight bytes are ID and rq in little-endian order: an ID of 5 shows as 05 00 00 00.
    Log->Print("Err : %02X %02X %02X %02X %02X %02X %02X %02X", b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
}
