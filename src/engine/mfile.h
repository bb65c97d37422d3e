// The compiled script being run: the whole file in memory and a read cursor.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/bfile.h"

class TMFile : public TBFile {
public:
    TMFile() = default;
    ~TMFile();
    TMFile(const TMFile&) = delete;
    TMFile& operator=(const TMFile&) = delete;

    // Cursor offset from the buffer start; 0 while no script was read.
    int32_t Offset() const { return Cursor == nullptr ? 0 : static_cast<int32_t>(Cursor - Buffer.get()); }
    // whence 0: from the start, 2: back from the end, else from the cursor. An offset past
    // the end (or negative) is refused with 0 and the cursor stays; 1 otherwise.
    int Seek(int32_t offset, int whence);

    std::unique_ptr<char[]> Buffer;
    char* Cursor = nullptr;
    int32_t Size = 0;
};
