// The journal's file, and the ring's writer: records and their take-back, the checkpoint,
// progress and anchor blocks, syncs and the ring's room. The layout is at the top of
// isjournal_format.cpp.
#include "isam/isjournal_ring.h"

#include "platform/runtime/files.h"

#include <algorithm>
#include <cerrno>

// Owns the journal's descriptor and puts the ring's writes, syncs and growth through it. Records
// and wipes turn a ring position into a file offset with is_ring_offset, while the checkpoint,
// progress and anchor blocks go to fixed offsets; all of them end in write(). None of these single
// writes syncs, so a caller that needs one on disk before the next calls syncData() or sync() in
// between.
bool isjfile::open(const std::string& path, bool create) {
    errno = 0;
    fd_ = rt::FileOpen(path, rt::OF_READWRITE | rt::OF_NOFOLLOW | (create ? rt::OF_CREATE : 0u));
    return fd_ >= 0;
}

void isjfile::close() {
    rt::FileUnmapView(view_);
    if (fd_ >= 0) rt::FileClose(fd_);
    fd_ = -1;
    viewRefused_ = false;
    roomReady_ = false;
}

bool isjwriter::write(const uint8_t* bytes, size_t length, int64_t at) {
    return is_write_at(file_.fd_, bytes, length, at);
}

bool isjwriter::record(const std::vector<uint8_t>& record, int64_t position) {
    return write(record.data(), record.size(), is_ring_offset(position));
}

// Only the head is zeroed, so a take-back costs one small write and the record's body stays in the
// ring.
bool isjwriter::wipe(int64_t position) {
    const uint8_t none[IsRecordHead] = {};
    return write(none, IsRecordHead, is_ring_offset(position));
}

bool isjwriter::checkpoint(uint32_t counter, int64_t position) {
    return write(is_jblock_make(IsCheckpointMagic, counter, position).data(), IsBlockSize, IsCheckpointAt);
}

bool isjwriter::progress(uint32_t counter, int64_t position) {
    return write(is_jblock_make(IsProgressMagic, counter, position).data(), IsBlockSize, IsProgressAt);
}

bool isjwriter::anchor(const std::vector<uint8_t>& record) { return write(record.data(), record.size(), IsAnchorAt); }

// Overwrites the one state byte inside the anchor record and leaves the rest of it as anchor()
// wrote it.
bool isjwriter::anchorDone() {
    const uint8_t done = IsJournalDone;
    return write(&done, 1, IsAnchorAt + IsRecordStateAt);
}

bool isjwriter::syncData() {
    is_step();
    return rt::FileSyncData(file_.fd_);
}

bool isjwriter::sync() {
    is_step();
    return rt::FileSync(file_.fd_);
}

// size is the file's present length; at IsRingEnd or beyond nothing is written. A failure returns
// before roomReady_ is set.
bool isjwriter::makeRoom(int64_t size, bool synced) {
    if (size < IsRingEnd && synced) {
        const std::vector<uint8_t> zeros(64 * 1024);
        for (int64_t at = size; at < IsRingEnd; at += static_cast<int64_t>(zeros.size())) {
            // The last chunk is cut at IsRingEnd: 100,000 missing bytes become writes of 65,536
            // and 34,464.
            size_t length = static_cast<size_t>(std::min<int64_t>(IsRingEnd - at, static_cast<int64_t>(zeros.size())));
            if (!write(zeros.data(), length, at)) return false;
        }
        if (!sync()) return false;
    } else if (size < IsRingEnd) {
        // Nothing is synced: room the file system has not laid out yet costs nothing.
        is_step();
        errno = 0;
        if (!rt::FileTruncate(file_.fd_, IsRingEnd)) return false;
    }
    file_.roomReady_ = true;
    file_.viewRefused_ = false;
    return true;
}
