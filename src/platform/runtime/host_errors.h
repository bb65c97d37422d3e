// Last-error helpers shared by the runtime's own files (not for callers outside it).
#pragma once

#include <string>

namespace rt {

// Sets the last error from errno the way Windows reports a failed name: a missing file
// in an existing folder is 2, a missing folder on the way is 3.
void SetLastErrorForPath(int err, const std::string& hostPath);

// The folder part of a host path ("." for a bare name, "/" for a name in the root).
std::string HostParent(const std::string& hostPath);

}  // namespace rt
