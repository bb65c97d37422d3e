// Rewriting a file whole: the new contents go to a temporary file beside it, which then takes
// the old one's place. Readers by name see the old file or the new one, never a part of one,
// also when the program is killed or the disk fails on the way.
#pragma once

#include <string_view>

// The temporary file is path + ".new". False with the last error of the call that failed:
// before the new file takes the old one's name, the old file is as it was and no temporary
// file is left; a folder that cannot be synced after that is the disk's error too, with the
// new file in place but not sure to outlive a power cut. A read-only file is not replaced
// (access denied).
bool ReplaceFileWith(std::string_view path, std::string_view bytes);
