/*
 * Keeps the key descriptor and error state that the ISAM clients share. KeyInit empties the key
 * and AddKeyPart appends parts in order of significance; SetKey does both for the standard
 * layouts, and EngineKey converts the result for the engine. Both ErrorText forms read is_error at
 * the time of the call, so they belong right after the failed operation.
 */
#include "records/isam_call.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The runtime numbered its own error texts up to this value.
constexpr int RuntimeLastError = 42;
constexpr int TextPartMax = 128;

}  // namespace

// Rounds up to a multiple of four, then caps: 21 gives 24, 256 gives 128, and a negative count
// gives 0.
int TextPartLength(int characters) {
    int rounded = (std::max(characters, 0) + 3) / 4 * 4;
    return std::min(rounded, TextPartMax);
}

std::string IsamErrorText(int number) {
    if (number >= ISE_FIRST && number <= ISE_LAST) return IsamErrorTexts(number);
    if (number >= 0 && number <= RuntimeLastError) return std::strerror(number);
    return {};
}

isamCall::isamCall() { KeyInit(KF_DUPCOMP | KF_LEADCOMP | KF_TRAILCOMP); }

void isamCall::KeyInit(int flags) {
    Key = FrameKeySpec{};
    Key.flags = static_cast<int16_t>(flags);
}

int isamCall::AddKeyPart(int start, int length, int type) {
    if (Key.nparts >= FrameKeyParts) return -1;
    FrameKeyPart& part = Key.parts[Key.nparts++];
    part.start = static_cast<int16_t>(start);
    part.length = static_cast<int16_t>(length);
    part.type = static_cast<int16_t>(type);
    return 0;
}

int isamCall::SetKey(int kind) {
    switch (kind) {
    case SK_ID:
        KeyInit(0);
        AddKeyPart(4, 4, KT_LONG);
        break;
    case SK_GROUP_ID:
        KeyInit(0);
        // The order of the calls ranks the parts, not their byte position: the id at byte 8 leads
        // here.
        AddKeyPart(8, 4, KT_LONG);
        AddKeyPart(4, 4, KT_LONG);
        break;
    case SK_NAME_ID:
        KeyInit(0);
        AddKeyPart(8, TextPartLength(21), KT_STRING);
        AddKeyPart(4, 4, KT_LONG);
        break;
    case SK_GROUP_NAME:
        KeyInit(0);
        AddKeyPart(8, 4, KT_LONG);
        AddKeyPart(12, TextPartLength(21), KT_STRING);
        break;
    case SK_TEXT:
        KeyInit(KF_DUPCOMP | KF_LEADCOMP | KF_TRAILCOMP);
        AddKeyPart(4, TextPartLength(256), KT_STRING);
        break;
    default: return -1;
    }
    return Key.nparts;
}

const char* isamCall::ErrorText() {
    ErrorNumber = is_error;
    LastError = IsamErrorText(is_error);
    return LastError.c_str();
}

const char* isamCall::ErrorText(const char* format, ...) {
    if (format == nullptr || *format == '\0') return ErrorText();
    ErrorNumber = is_error;
    // Formatting into a local buffer first lets an argument point into the old LastError; longer
    // text is cut to 1024 characters.
    char prefix[ErrorFormatMax + 1];
    va_list args;
    va_start(args, format);
    int written = std::vsnprintf(prefix, sizeof prefix, format, args);
    va_end(args);
    if (written < 0) prefix[0] = '\0';
    LastError = std::string(prefix) + " : " + IsamErrorText(is_error);
    return LastError.c_str();
}

iskeyspec isamCall::EngineKey() const {
    iskeyspec key{};
    key.flags = Key.flags;
    key.nparts = Key.nparts;
    // The bound keeps the loop inside the engine's array, as Key has room for more parts.
    int copied = std::min<int>(std::max<int>(Key.nparts, 0), IsMaxParts);
    for (int i = 0; i < copied; ++i) {
        key.parts[i].start = Key.parts[i].start;
        key.parts[i].length = Key.parts[i].length;
        key.parts[i].type = Key.parts[i].type;
    }
    return key;
}

void isamCall::Enter() {
    // Clears ErrorNumber but not is_error; the hook runs for a closed file too, with false.
    ErrorNumber = 0;
    if (AccessHook) AccessHook(Handle >= 0, *this);
}
