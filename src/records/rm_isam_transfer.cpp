// File transfers with the record server, in blocks of at most one frame's data, and the names
// files have there.
#include <cerrno>
#include <cstdio>
#include <string>

#include "foundation/bfile.h"
#include "platform/runtime/files.h"
#include "platform/runtime/paths.h"
#include "records/rm_isam.h"

namespace {

// The fetched file grows here and takes the local name only once it is whole.
std::string TransferName(std::string_view localPath) { return std::string(localPath) + ".part"; }

}  // namespace

std::string RemoteName(std::string_view localPath) {
    std::string name = rt::FullPathName(localPath);
    if (!name.empty()) name[0] = '?';
    return name;
}

int rmIsam::GetFile(std::string_view localPath, std::string_view remoteName) {
    if (!SetFileName(remoteName)) return -1;
    const std::string temporary = TransferName(localPath);
    TBFile out;
    if (!out.Open(temporary, IOF_BINARY | IOF_TRUNC)) return -1;

    int result = -1;
    bool whole = false;
    for (int32_t block = 1; block <= BlockLimit; ++block) {
        Frame.nrec = block;
        result = Transact(ISGETFILE);
        if (result < 0) break;
        if (Frame.len == 0) {
            whole = true;
            break;
        }
        if (Frame.len < 0 || Frame.len > static_cast<int32_t>(FrameDataSize)) break;
        Frame.isr = 0;
        if (!out.Write(Frame.data, static_cast<size_t>(Frame.len), 1)) {
            Frame.isr = errno;
            break;
        }
    }
    if (out.Close() != 1 && whole) {
        Frame.isr = errno;
        whole = false;
    }
    if (whole && rt::FileReplace(temporary, localPath)) return result;
    rt::FileDelete(temporary);
    return -1;
}

int rmIsam::SendFile(std::string_view remoteName, std::string_view localPath) {
    if (remoteName.size() >= FrameFileSize) return -1;
    TBFile in;
    if (!in.Open(localPath, IOF_BINARY | IOF_KEEP)) return -1;
    SetFileName(remoteName);

    uint8_t block[FrameDataSize];
    int result = -1;
    bool readFailed = false;
    for (int32_t number = 1;; ++number) {
        size_t got = in.Read(block, sizeof block, 1);
        if (got == 0) {
            readFailed = std::ferror(in.Io->Stream) != 0;
            break;
        }
        Frame.nrec = number;
        SetData(block, got);
        Frame.len = static_cast<int32_t>(got);
        result = Transact(ISSENDFILE);
        // A reply without len is the server's word that it wants no more.
        if (result < 0 || Frame.len <= 0) break;
    }
    in.Close();
    return readFailed ? -1 : result;
}
