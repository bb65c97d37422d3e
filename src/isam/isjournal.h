// What one process knows of an ISAM file's journal and what it still owes it, and the
// journal's file: one of each per physical file, shared by the handles of the process. The
// state's fields change only through the named transitions below; the lock layer and the
// refresh ask its questions. The file is read and written only through the ring's reader
// and writer (isjournal_ring.h).
#pragma once

#include "platform/runtime/files.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Power-loss durability, read from the environment: on unless ORV_ISAM_SYNC is "0".
bool is_power_safe();

// The journal's file and the ring's view of it, for a look at its tail without a system call.
class isjfile {
public:
    // False (errno set) when it cannot be opened; without create, ENOENT when there is none.
    bool open(const std::string& path, bool create);
    bool isOpen() const { return fd_ >= 0; }
    void close();
    // The ring's room is there, so the view covers it.
    bool roomReady() const { return roomReady_; }

private:
    friend class isjreader;
    friend class isjwriter;
    int fd_ = -1;
    rt::FileView view_;
    bool viewRefused_ = false;  // a view refused while the ring had no room may be had once it has
    bool roomReady_ = false;
};

// A taken-back record whose wipe is in the journal but not known to be on the disk.
struct iswipe {
    int64_t position;
    uint32_t total;
    std::array<uint8_t, 8> check;  // the record's last bytes, which the wipe leaves
};

class isjournal {
public:
    // Power-loss durability, read when the file is built or opened: fsync at the journal's points.
    bool syncWrites() const { return syncWrites_; }

    // Questions.
    // A change reported done is not in the files yet: the operation write lock stays.
    bool keepsWriteLock() const { return debt_ == Debt::Held; }
    // The files may lack a change this process knows of, or another opener may have left
    // one: the ring is read before the files are trusted.
    bool mustReadRing() const { return debt_ != Debt::None || inDoubt_; }
    // A decided change is partly in the files: the next operation completes it.
    bool unfinished() const { return debt_ != Debt::None; }
    bool held() const { return debt_ == Debt::Held; }
    // Where the ring stands, when this process knows it for files at counter.
    bool knowsFilesAt(uint32_t counter) const { return known_ && applied_ == counter && debt_ == Debt::None; }
    uint32_t applied() const { return applied_; }
    int64_t tail() const { return tail_; }
    int64_t start() const { return start_; }
    int recordsSinceCheckpoint() const { return records_; }
    bool markPending() const { return markPending_; }
    const std::optional<iswipe>& pendingWipe() const { return wipe_; }
    // The held change's record, and whether the disk has confirmed it.
    int64_t heldAt() const { return heldAt_; }
    const std::vector<uint8_t>& heldRecord() const { return heldRecord_; }
    bool heldSynced() const { return heldSynced_; }

    // Transitions.
    // What the files lacked is in them now: they are at applied, the next record goes to tail.
    void completed(uint32_t applied, int64_t tail) {
        known_ = true;
        applied_ = applied;
        tail_ = tail;
        debt_ = Debt::None;
        inDoubt_ = false;
        clearHeld();
    }
    // Read from the ring on open: start is the checkpoint's position.
    void learned(uint32_t applied, int64_t tail, int64_t start) {
        completed(applied, tail);
        start_ = start;
        records_ = 0;
    }
    // The progress mark's word, taken for files at applied.
    void markRead(uint32_t applied, int64_t tail) {
        known_ = true;
        applied_ = applied;
        tail_ = tail;
    }
    // This process's record went whole into the files.
    void committed(int64_t end, uint32_t after) {
        known_ = true;
        applied_ = after;
        tail_ = end;
        ++records_;
        debt_ = Debt::None;
    }
    // Its header is in, a later write failed: the change is made, the files are not whole.
    void committedPartly(int64_t end, uint32_t after) {
        committed(end, after);
        debt_ = Debt::Unfinished;
    }
    // A completion failed half-way.
    void applyFailed() {
        if (debt_ == Debt::None) debt_ = Debt::Unfinished;
    }
    // The record stands but the files have none of it: the change is decided.
    void heldBack(int64_t position, std::vector<uint8_t> record, bool synced) {
        debt_ = Debt::Held;
        heldAt_ = position;
        heldRecord_ = std::move(record);
        heldSynced_ = synced;
    }
    void heldRecordSynced() { heldSynced_ = true; }
    void lockWasBusy() { inDoubt_ = true; }
    void ringChecked() { inDoubt_ = false; }
    void checkpointed() {
        start_ = tail_;
        records_ = 0;
    }
    void markWritten(bool ok) { markPending_ = !ok; }
    void wipeUnsynced(iswipe wipe) { wipe_ = wipe; }
    void wipeSettled() { wipe_.reset(); }

private:
    enum class Debt { None, Unfinished, Held };
    void clearHeld() {
        heldAt_ = -1;
        heldRecord_.clear();
        heldSynced_ = true;
    }

    bool syncWrites_ = is_power_safe();
    bool known_ = false;
    uint32_t applied_ = 0;
    int64_t tail_ = 0;
    int64_t start_ = 0;
    int records_ = 0;  // records this process wrote since its last checkpoint
    Debt debt_ = Debt::None;
    bool inDoubt_ = false;  // the operation lock was busy when asked: another opener may have died
    bool markPending_ = false;
    std::optional<iswipe> wipe_;
    int64_t heldAt_ = -1;
    std::vector<uint8_t> heldRecord_;
    bool heldSynced_ = true;
};
