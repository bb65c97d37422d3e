// Files written whole. The new bytes go to a temporary file beside each file, which then
// takes its name: a reader by name sees the old file or the new one, never a part of one,
// also when the process is killed or the disk fails on the way.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace rt {

// A file's new bytes.
struct WholeFile {
    std::string winPath;
    std::string_view bytes;
};

// Writes each file's bytes to winPath + temporarySuffix, in its folder made with every
// missing parent, syncs it, then puts every file in place (PutFilesInPlace). False at the
// first step that fails, with that call's last error and errno and the index of its file in
// `failed`: the files are as PutFilesInPlace leaves them, and no temporary file stays.
bool ReplaceFilesWhole(std::span<const WholeFile> files, std::string_view temporarySuffix, size_t& failed);

// A finished temporary file and the file it becomes; an empty `from` makes the file go.
struct FileMove {
    std::string from;
    std::string to;
};
// Renames every temporary file over its file, then syncs the folders they lie in. Several
// files are put in place all or none: each old file keeps a second name (NAME.old) until
// every rename and folder sync has succeeded, and takes its name back when one fails (a file
// that did not exist before goes again). One file needs no second name, since its rename is
// all or nothing; when its folder cannot be synced after it, the new file stands and the
// result is false all the same. The temporary files are gone afterwards either way. A
// failure as ReplaceFilesWhole reports it.
bool PutFilesInPlace(std::span<const FileMove> files, size_t& failed);

}  // namespace rt
