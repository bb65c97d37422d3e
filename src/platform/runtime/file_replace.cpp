#include "platform/runtime/file_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/runtime/errors.h"
#include "platform/runtime/files.h"
#include "platform/runtime/host_errors.h"
#include "platform/runtime/paths.h"

namespace rt {

namespace {

// The last error and errno of a failed call, kept while the files around it are tidied up.
struct Failure {
    uint32_t lastError = ERROR_SUCCESS;
    int number = 0;

    static Failure Now() { return {GetLastError(), errno}; }
    static Failure Of(int err) {
        SetLastErrorFromErrno(err);
        return {GetLastError(), err};
    }
    bool Report() const {
        SetLastError(lastError);
        errno = number;
        return false;
    }
};

// Writes the bytes to a new file at winPath and syncs them, so that a power cut after the
// rename leaves the old file or the new one, never an empty one.
bool WriteSynced(const std::string& winPath, std::string_view bytes) {
    const PathParts parts = SplitPath(winPath);
    const std::string folder = parts.drive + parts.dir;
    if (!folder.empty() && !MakeFolders(folder)) return false;
    const int fd = FileOpen(winPath, OF_WRITE | OF_CREATE | OF_TRUNCATE);
    if (fd < 0) return false;
    bool written = FileWrite(fd, bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size()) && FileSync(fd);
    Failure failure = Failure::Now();
    if (!FileClose(fd) && written) {
        written = false;
        failure = Failure::Now();
    }
    if (written) return true;
    FileDelete(winPath);
    return failure.Report();
}

bool IsHostFile(const std::string& host) {
    struct stat entry {};
    return lstat(host.c_str(), &entry) == 0 && S_ISREG(entry.st_mode);
}

}  // namespace

bool PutFilesInPlace(std::span<const FileMove> files, size_t& failed) {
    const size_t count = files.size();
    std::vector<std::string> from(count), to(count);
    for (size_t i = 0; i < count; ++i) {
        if ((!files[i].from.empty() && !ResolveHost(files[i].from, from[i])) || !ResolveHost(files[i].to, to[i])) {
            failed = i;
            errno = ENOENT;
            return false;
        }
    }
    Failure failure;
    bool ok = true;
    const auto fail = [&](size_t i, int err) {
        failed = i;
        failure = Failure::Of(err);
        ok = false;
    };
    // The old files keep a second name, so that the first rename loses nothing; a kept copy
    // left by a killed run is older than the file beside it. Anything but a file in a
    // file's place is left for its rename to refuse.
    std::vector<bool> kept(count, false);
    for (size_t i = 0; i < count && ok && count > 1; ++i) {
        const std::string old = to[i] + ".old";
        unlink(old.c_str());
        if (!IsHostFile(to[i])) continue;
        kept[i] = link(to[i].c_str(), old.c_str()) == 0;
        if (!kept[i]) fail(i, errno);
    }
    // The renames follow one another with nothing in between, then the folders are synced.
    size_t moved = 0;
    for (; ok && moved < count; ++moved) {
        const bool done = from[moved].empty() ? unlink(to[moved].c_str()) == 0 || errno == ENOENT
                                              : rename(from[moved].c_str(), to[moved].c_str()) == 0;
        if (!done) fail(moved, errno);
    }
    std::set<std::string> synced;
    for (size_t i = 0; ok && i < count; ++i) {
        if (!synced.insert(HostParent(to[i])).second) continue;
        if (!FolderSyncOf(to[i])) fail(i, errno);
    }
    const bool undo = !ok && count > 1;
    for (size_t i = 0; i < count; ++i) {
        const std::string old = to[i] + ".old";
        if (undo && i < moved) {
            if (kept[i])
                rename(old.c_str(), to[i].c_str());
            else if (!from[i].empty())
                unlink(to[i].c_str());
        }
        if (kept[i]) unlink(old.c_str());
        if (!from[i].empty() && (!ok || i >= moved)) unlink(from[i].c_str());
    }
    return ok || failure.Report();
}

bool ReplaceFilesWhole(std::span<const WholeFile> files, std::string_view temporarySuffix, size_t& failed) {
    std::vector<FileMove> moves;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string temporary = files[i].winPath + std::string(temporarySuffix);
        if (!WriteSynced(temporary, files[i].bytes)) {
            const Failure failure = Failure::Now();
            for (const FileMove& move : moves) FileDelete(move.from);
            failed = i;
            return failure.Report();
        }
        moves.push_back({temporary, files[i].winPath});
    }
    return PutFilesInPlace(moves, failed);
}

}  // namespace rt
