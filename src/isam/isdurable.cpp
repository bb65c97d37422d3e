// Power-loss durability: on unless ORV_ISAM_SYNC=0, and the folder syncs that keep the
// names of a file's parts through a power cut.
#include "isam/isops.h"

#include "platform/runtime/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

bool is_power_safe() {
    const char* value = std::getenv("ORV_ISAM_SYNC");
    return !value || std::strcmp(value, "0") != 0;
}

bool is_folder_sync(const std::string& path) {
    if (!is_power_safe()) return true;
    is_step();
    errno = 0;
    return rt::FolderSyncOf(path);
}
