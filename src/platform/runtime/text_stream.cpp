#include "platform/runtime/text_stream.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "platform/runtime/files.h"

namespace rt {

namespace {

constexpr size_t RawChunk = 4096;

// A text stream over a descriptor: reads give CR LF as LF, writes go out unchanged, and
// the position is always the byte offset in the file.
struct TextCookie {
    int fd = -1;
    bool append = false;
    int64_t pos = 0;        // file offset of the next byte the reader gets
    std::vector<char> raw;  // bytes read ahead from the file, starting at rawPos
    int64_t rawPos = 0;
    FILE* stream = nullptr;
};

void DropReadAhead(TextCookie& c) { c.raw.clear(); }

// Makes sure the read-ahead holds the byte at pos and the one after it when the file has
// it; false on a read failure.
bool FillFrom(TextCookie& c) {
    int64_t have = static_cast<int64_t>(c.raw.size());
    if (c.pos >= c.rawPos && c.pos + 1 < c.rawPos + have) return true;
    std::vector<char> fresh;
    if (c.pos >= c.rawPos && c.pos < c.rawPos + have) fresh.assign(c.raw.begin() + (c.pos - c.rawPos), c.raw.end());
    size_t kept = fresh.size();
    fresh.resize(kept + RawChunk);
    ssize_t got;
    do {
        got = pread(c.fd, fresh.data() + kept, RawChunk, c.pos + static_cast<int64_t>(kept));
    } while (got < 0 && errno == EINTR);
    if (got < 0) return false;
    fresh.resize(kept + static_cast<size_t>(got));
    c.raw.swap(fresh);
    c.rawPos = c.pos;
    return true;
}

ssize_t TextRead(void* cookie, char* out, size_t size) {
    TextCookie& c = *static_cast<TextCookie*>(cookie);
    // glibc's stdio keeps its own offset by counting delivered bytes, which absorbed CRs
    // would falsify; marked unknown, ftell asks the seek function, which knows the offset.
    c.stream->_offset = -1;
    size_t delivered = 0;
    while (delivered < size) {
        if (!FillFrom(c)) return delivered > 0 ? static_cast<ssize_t>(delivered) : -1;
        int64_t index = c.pos - c.rawPos;
        if (index >= static_cast<int64_t>(c.raw.size())) break;  // end of file
        char byte = c.raw[static_cast<size_t>(index)];
        if (byte == '\r' && index + 1 < static_cast<int64_t>(c.raw.size()) &&
            c.raw[static_cast<size_t>(index) + 1] == '\n') {
            c.pos += 2;
            out[delivered++] = '\n';
        } else {
            c.pos += 1;
            out[delivered++] = byte;
        }
    }
    return static_cast<ssize_t>(delivered);
}

ssize_t TextWrite(void* cookie, const char* data, size_t size) {
    TextCookie& c = *static_cast<TextCookie*>(cookie);
    DropReadAhead(c);
    c.stream->_offset = -1;
    return StreamWrite(c.fd, c.append, c.pos, data, size);
}

int TextSeek(void* cookie, off64_t* offset, int whence) {
    TextCookie& c = *static_cast<TextCookie*>(cookie);
    const int64_t target = StreamSeekTarget(c.fd, c.pos, *offset, whence);
    if (target < 0) return -1;
    if (target != c.pos) DropReadAhead(c);
    c.pos = target;
    *offset = target;
    return 0;
}

int TextClose(void* cookie) {
    TextCookie* c = static_cast<TextCookie*>(cookie);
    const int result = StreamClose(c->fd);
    delete c;
    return result;
}

}  // namespace

ssize_t StreamWrite(int fd, bool append, int64_t& pos, const char* data, size_t size) {
    const int64_t put = append ? FileWrite(fd, data, size) : FileWriteAt(fd, data, size, pos);
    // stdio reads 0 as failure; a partial write keeps what went out.
    if (put <= 0) return 0;
    pos = append ? lseek(fd, 0, SEEK_CUR) : pos + put;
    return static_cast<ssize_t>(put);
}

int64_t StreamSeekTarget(int fd, int64_t pos, int64_t offset, int whence) {
    int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = pos;
    } else if (whence == SEEK_END) {
        base = FileSize(fd);
        if (base < 0) return -1;
    } else if (whence != SEEK_SET) {
        errno = EINVAL;
        return -1;
    }
    if (base + offset < 0) {
        errno = EINVAL;
        return -1;
    }
    return base + offset;
}

int StreamClose(int fd) {
    const int result = close(fd);
    return result != 0 && errno == EINTR ? 0 : result;  // the descriptor is gone either way
}

FILE* OpenTextStream(int fd, const char* stdioMode, bool append) {
    TextCookie* cookie = new TextCookie;
    cookie->fd = fd;
    cookie->append = append;
    cookie_io_functions_t functions{TextRead, TextWrite, TextSeek, TextClose};
    FILE* stream = fopencookie(cookie, stdioMode, functions);
    if (!stream) {
        delete cookie;
        return nullptr;
    }
    cookie->stream = stream;
    // Unbuffered, so that nothing translated waits in stdio's buffer and every position
    // stdio reports comes straight from the cookie; the cookie buffers reads itself.
    setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

}  // namespace rt
