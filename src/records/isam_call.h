// The common part of the ISAM client classes: one file's path parts, its key descriptor
// and its last error. ioIsam (local files) and rmIsam (the record server) build on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "isam/isam.h"
#include "records/request_frame.h"

// Standard keys of isamCall::SetKey.
enum SetKeyKind : int {
    SK_ID = 0,        // group records by group id
    SK_GROUP_ID = 1,  // user records by group id, then user id
    SK_NAME_ID = 2,
    SK_GROUP_NAME = 3,
    SK_TEXT = 10,
};

// Length of a text key part for a text of the given number of characters.
int TextPartLength(int characters);

// Text of an ISAM error number (100..134) or of a runtime error number; "" for any other.
std::string IsamErrorText(int number);

class isamCall {
public:
    // Longest path parts an object keeps.
    static constexpr size_t DriveChars = 2;
    static constexpr size_t NameChars = 255;
    static constexpr size_t DirChars = 255;
    static constexpr size_t FullPathChars = 259;
    static constexpr size_t ErrorFormatMax = 1024;

    int Handle = -1;
    std::string Drive;
    std::string Name;
    // Folder of the last opened path, without its trailing backslash: the data folder.
    std::string Dir;
    // The ISAM file's name as the engine takes it: drive, folder and name, no extension.
    std::string FullPath;
    uint8_t Missing = 0;
    int OpenMode = 0;
    int ErrorNumber = 0;
    std::string LastError;
    std::function<void(bool open, isamCall& file)> AccessHook;
    FrameKeySpec Key{};

    isamCall();
    isamCall(const isamCall&) = delete;
    isamCall& operator=(const isamCall&) = delete;

    void KeyInit(int flags);
    // -1 when the key already has all its parts.
    int AddKeyPart(int start, int length, int type);
    // The number of parts of the standard key, or -1 (key unchanged) for an unknown kind.
    int SetKey(int kind);

    // The text of the engine's last error, alone or after "<formatted> : ". Owned by the
    // object until the next call.
    const char* ErrorText();
    const char* ErrorText(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The key as the engine takes it (the engine reads at most eight parts).
    iskeyspec EngineKey() const;

protected:
    // Start of Close, Flush, Read, Rewrite and Start.
    void Enter();
};
