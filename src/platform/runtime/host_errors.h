// Host-path and last-error helpers shared by the runtime's own files (not for callers outside it).
#pragma once

#include <string>
#include <string_view>

namespace rt {

// Sets the last error from errno the way Windows reports a failed name: a missing file
// in an existing folder is 2, a missing folder on the way is 3.
void SetLastErrorForPath(int err, const std::string& hostPath);

// The host path of a Windows name; false with the last error "path not found" when the name
// leads nowhere.
bool ResolveHost(std::string_view winPath, std::string& host);

// Opens the named file with open(2), retried when interrupted, and refuses a folder; -1 with
// errno and the last error set.
int OpenHostFile(std::string_view winPath, int openFlags);

// Whether anything stands at the host path, a dangling link included.
bool HostEntryExists(const std::string& hostPath);

// The folder part of a host path ("." for a bare name, "/" for a name in the root).
std::string HostParent(const std::string& hostPath);

}  // namespace rt
