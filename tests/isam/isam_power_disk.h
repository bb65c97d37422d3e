// A disk that loses everything unsynced at a power cut, for the ISAM tests.
#pragma once

#include "isam_test_support.h"
#include "platform/runtime/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace isamtest {

// What a disk that loses everything unsynced would hold: the bytes of each file (by inode)
// at its last sync, the names of the folder at its last folder sync. Read with plain system
// calls, as the engine's own go through the hook.
class PowerCutDisk {
public:
    // Faults, when given, come first: a call they fail keeps nothing.
    explicit PowerCutDisk(std::string folder, std::function<int(rt::IoOp, int)> faults = nullptr)
        : folder_(std::move(folder)), faults_(std::move(faults)) {
        rt::SetIoFaultHook([this](rt::IoOp op, int fd) {
            if (int err = faults_ ? faults_(op, fd) : 0) return err;
            if (op == rt::IoOp::Sync) KeepBytes(fd);
            if (op == rt::IoOp::FolderSync && isamtest::PathOfDescriptor(fd) == folder_) {
                syncedNames_ = Names();
                ++folderSyncs_;
            }
            return 0;
        });
    }
    ~PowerCutDisk() { rt::SetIoFaultHook(nullptr); }

    // The folder the disk would show after a cut: names as last synced, or as they are now.
    void Rebuild(const std::string& target, bool namesSynced) const {
        std::filesystem::remove_all(target);
        std::filesystem::create_directories(target);
        for (const auto& [name, inode] : namesSynced ? syncedNames_ : Names()) {
            auto bytes = bytes_.find(inode);
            isamtest::WriteBytes(target + "/" + name, bytes == bytes_.end() ? std::vector<uint8_t>{} : bytes->second);
        }
    }
    int folderSyncs() const { return folderSyncs_; }
    void SetFaults(std::function<int(rt::IoOp, int)> faults) { faults_ = std::move(faults); }

private:
    void KeepBytes(int fd) {
        struct stat st;
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
        std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
        int own = open(isamtest::PathOfDescriptor(fd).c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(own, 0);
        ASSERT_EQ(pread(own, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        close(own);
        bytes_[st.st_ino] = std::move(bytes);
    }
    std::map<std::string, ino_t> Names() const {
        std::map<std::string, ino_t> names;
        DIR* dir = opendir(folder_.c_str());
        while (dirent* entry = dir ? readdir(dir) : nullptr) {
            struct stat st;
            std::string name = entry->d_name;
            if (stat((folder_ + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names[name] = st.st_ino;
        }
        if (dir) closedir(dir);
        return names;
    }

    std::string folder_;
    std::function<int(rt::IoOp, int)> faults_;
    std::map<ino_t, std::vector<uint8_t>> bytes_;
    std::map<std::string, ino_t> syncedNames_;
    int folderSyncs_ = 0;
};

}  // namespace isamtest
