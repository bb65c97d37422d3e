// A local ISAM file reached through the engine. Every operation returns the engine's result,
// -1 when the object has no open file; a failure leaves its number in is_error.
#pragma once

#include <string_view>

#include "records/isam_call.h"

class ioIsam : public isamCall {
public:
    ioIsam() = default;
    ~ioIsam();

    // Opens an existing file. The path may carry a drive, folders and an extension (dropped).
    // With a record length the file must have records of exactly that length. The path
    // parts are taken only when the open succeeds.
    int Open(std::string_view path, int mode, int recordLength = 0);
    int OpenFile(std::string_view basePath, int mode);
    // -1 when the key has no parts; otherwise replaces any file of that name.
    int Build(std::string_view basePath, int recordLength, int mode);
    int Close();
    // An empty path erases the file last opened.
    int Erase(std::string_view basePath = {});
    int Flush();
    int Read(void* record, int mode);
    int Rewrite(const void* record);
    int Start(int keyLength, void* record, int mode);
};
