// The engine's in-memory state: handle contexts, indexes, node buffers, free lists.
#pragma once

#include "isam/isam.h"
#include "isam/isjournal.h"
#include "isam/isstage.h"
#include "platform/runtime/files.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// File kinds; they also form the I/O context code with the operation.
constexpr int IskIndex = 1;
constexpr int IskData = 2;
constexpr int IskLock = 7;
constexpr int IsioErase = 0;
constexpr int IsioOpen = 16;
constexpr int IsioCreate = 32;
constexpr int IsioSeek = 48;
constexpr int IsioRead = 64;
constexpr int IsioWrite = 80;
constexpr int IsioLock = 96;

// A mode bit of the engine's own, never a caller's: a reorganisation's scratch copy, thrown
// away on any failure, is written directly, without the journal.
constexpr int IsmScratch = 0x10000;

constexpr int IsNodeSize = 1024;
constexpr int IsSerialWidth = 4;
constexpr uint32_t IsRepeatBit = 0x80000000u;

// Handle state bits.
constexpr int IssPhysical = 0x01;
constexpr int IssNextIsCurrent = 0x02;
constexpr int IssPrevIsCurrent = 0x04;
constexpr int IssLockNew = 0x08;
constexpr int IssAppendOnly = 0x10;
constexpr int IssLockedUpdate = 0x20;
constexpr int IssNoCurrent = 0x40;

// Lock state bits.
constexpr uint8_t IslOpenShared = 0x01;
constexpr uint8_t IslOpenExcl = 0x02;
constexpr uint8_t IslOpRead = 0x04;
constexpr uint8_t IslOpWrite = 0x08;
constexpr uint8_t IslFileRecs = 0x20;

// The error exit: thrown by is_raise, caught by the public frame.
struct IsRaised {
    int number;
};

struct isnodebuf {
    int32_t number = 0;
    uint8_t* bytes = nullptr;
    int state = 0;  // 0 invalid, 1 clean, 2 dirty
    int used = 0;
    int level = 0;
    int cur = 0;   // offset of the current entry, 0 = none
    int next = 0;  // offset after the current entry
    uint32_t ptr = 0;
    uint32_t serial = 0;
    uint8_t key[IsMaxKey] = {};  // the current entry's key
};

struct isindex {
    iskeyspec desc{};
    int flags = 0;
    int keylen = 0;
    bool compressed = false;
    int serialWidth = 0;
    int entrySize = 0;             // plain entry size; maximum entry size when compressed
    std::vector<isnodebuf*> path;  // path[0] is the root, back() the path head
    std::list<isnodebuf*> cache;   // back() is the most recently stored
    std::unordered_map<int32_t, std::list<isnodebuf*>::iterator> cached;  // by node number
    std::list<isnodebuf*> spareLinks;     // links of buffers taken out, for the next store
    std::vector<isnodebuf*> dirtyCached;  // changed buffers stored in the cache, oldest first
    isnodebuf* recycled = nullptr;        // an evicted buffer kept for the next miss
    int startLength = 0;
    int compareLength = 0;
    uint8_t curKey[IsMaxKey] = {};
    int32_t curRecord = 0;
    uint32_t curSerial = 0;

    isnodebuf* head() const { return path.back(); }
    isnodebuf* root() const { return path.front(); }
};

struct isfreelist {
    uint8_t* node = nullptr;
    int state = 0;  // 0 not loaded, 1 clean, 2 dirty
    int32_t head = 0;
    int32_t last = 0;
    int used = 0;
};

// The descriptors that every handle opened under one name shares.
struct isphys {
    int indexFd = -1;
    int dataFd = -1;
    int lockFd = -1;
    isjfile journalFile;
    isjournal journal;
    isstaging staging;               // the running write operation's changes
    rt::FileView headerView;         // the index file's header, for refreshes without a read
    bool headerViewRefused = false;  // the system would not map it: refreshes read
    rt::FileView dataView;           // the data file as far as it was long when mapped
    bool dataViewRefused = false;
};

// A free-list node that is full and waits for the operation's flush.
struct ispending {
    int32_t number;
    std::vector<uint8_t> bytes;
};

struct isctx {
    std::string name;
    std::string base;
    int32_t mode = 0;
    int32_t state = 0;
    int32_t recordLength = 0;
    int32_t slotSize = 0;
    int32_t maxLength = 0;
    int32_t nodeSize = IsNodeSize;
    int32_t serialWidth = IsSerialWidth;
    int32_t curIndex = 0;
    int32_t openerId = 0;
    int32_t chainHead = 0;
    int32_t descCount = 0;
    uint32_t updateCounter = 0;
    int32_t uniqueId = 0;
    std::vector<std::unique_ptr<isindex>> indexes;
    isfreelist freeLists[2];
    int32_t* recLocks = nullptr;
    int16_t recLockCap = 0;
    uint8_t lockState = 0;
    int32_t tableEntry = 0;
    IsFilter filter;
    uint32_t recMask = 0;
    std::vector<uint8_t> header;
    std::vector<uint8_t> slot;
    int32_t curOp = 0;
    bool raising = false;
    // The header or the cached nodes may not match the files (a failed call could not read
    // them back, or a refresh failed half-way): the next call refreshes in full.
    bool viewInDoubt = false;
    int32_t recnum = 0;
    int32_t reclenStatus = 0;
    int32_t error = 0;
    int32_t detail = 0;
    int32_t curRecord = 0;
    int64_t dataSize = -1;  // the data file's length as of the last refresh and own writes; -1 unknown
    std::shared_ptr<isphys> phys;
    std::vector<ispending> pendingFree;

    int nindex() const { return static_cast<int>(indexes.size()); }
    bool physicalOrder() const { return curIndex >= nindex(); }
    int fd(int kind) const;
};

inline int isctx::fd(int kind) const {
    if (!phys) return -1;
    if (kind == IskIndex) return phys->indexFd;
    if (kind == IskData) return phys->dataFd;
    return phys->lockFd;
}
