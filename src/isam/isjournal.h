// What one process knows of an ISAM file's journal and what it still owes it: one per
// physical file, shared by the handles of the process. Its fields change only through the
// named transitions below; the lock layer and the refresh ask its questions.
#pragma once

#include "platform/runtime/files.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A taken-back record whose wipe is in the journal but not known to be on the disk.
struct iswipe {
    int64_t position;
    uint32_t total;
    std::array<uint8_t, 8> check;  // the record's last bytes, which the wipe leaves
};

class isjournal {
public:
    int fd = -1;
    bool syncWrites = false;  // power-loss durability: fsync at the journal's points
    rt::FileView view;        // the ring, for a look at its tail without a system call
    bool viewRefused = false;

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
    bool roomReady() const { return roomReady_; }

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
    // The ring's room is there: a view refused while it was not may be had now.
    void roomMade() {
        roomReady_ = true;
        viewRefused = false;
    }

private:
    enum class Debt { None, Unfinished, Held };
    void clearHeld() {
        heldAt_ = -1;
        heldRecord_.clear();
        heldSynced_ = true;
    }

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
    bool roomReady_ = false;
};
