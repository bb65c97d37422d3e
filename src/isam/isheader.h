// Where the index header's fields lie (node 1, at the index file's start; the layout is
// written down at the top of isfile.cpp), for every unit that reads or writes one: the
// files, the open-file table, the reorganisation and the journal.
#pragma once

#include <cstdint>

constexpr int64_t IshNodeAt = 0;
enum IsHeaderField : int {
    IshNodeSize = 6,  // node size - 1
    IshDescCount = 8,
    IshFixedSeven = 10,  // 7, written and never read
    IshSerialWidth = 11,
    IshRecordLength = 13,
    IshChainHead = 15,
    IshDataFreeHead = 25,
    IshIndexFreeHead = 29,
    IshLastData = 33,
    IshLastIndex = 37,
    IshUpdateCounter = 41,
    IshUniqueId = 45,
    IshFixedEight = 54,  // 8, written and never read
    IshMaxLength = 59,
};
// Counted back from the end of the header node.
constexpr int IshUserAreaFromEnd = 16;
constexpr int IshUserAreaSize = 10;
constexpr int IshFlagsFromEnd = 6;
constexpr int IshTrailerFromEnd = 4;
