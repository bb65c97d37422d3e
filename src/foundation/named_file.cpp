// The named file: path splitting, folder creation, mode adaptation to read-only and hidden
// files, and the transfers; and the plain file object built on it.
#include <cstdarg>
#include <cstring>
#include <string>

#include "foundation/bfile.h"
#include "foundation/format_text.h"
#include "platform/runtime/files.h"
#include "platform/runtime/paths.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The caller has checked that text fits.
void CopyBounded(char* target, size_t size, std::string_view text) {
    // A text as long as the buffer is cut by one character for the terminator: size 4 and "abcd"
    // leave "abc".
    const size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

// Creates every missing folder in front of a separator, from left to right. Failures show
// when the file is opened.
void MakeMissingFolders(const std::string& fullPath) {
    // Starting at 1 keeps a leading separator from giving an empty folder name. "A\B\C.TXT" tries
    // "A", then "A\B"; the last part has no separator after it and is left alone.
    for (size_t i = 1; i < fullPath.size(); ++i) {
        if (!IsSeparator(fullPath[i])) continue;
        const std::string folder = fullPath.substr(0, i);
        if (!rt::PathExists(folder)) rt::MakeFolder(folder);
    }
}

}  // namespace

template <class StreamT>
NamedFile<StreamT>::NamedFile() : Io(new StreamT) {}

// Takes ownership of io, which the destructor deletes; null is replaced by a fresh stream, so Io
// can be used without a null test.
template <class StreamT>
NamedFile<StreamT>::NamedFile(StreamT* io) : Io(io != nullptr ? io : new StreamT) {}

template <class StreamT>
NamedFile<StreamT>::~NamedFile() {
    // Close gives up before closing when its flush fails, so the stream's own Close is called as
    // well before the delete.
    Close();
    Io->Close();
    delete Io;
}

template <class StreamT>
int NamedFile<StreamT>::Open(std::string_view path, int mode, int share) {
    // A failed open must not leave an earlier file open behind a stale IsOpen.
    IsOpen = 0;
    Io->Close();
    // A path of exactly FilePathSize characters is refused too, because the terminator needs a
    // place.
    if (path.size() >= FilePathSize) return 0;
    std::string chosen(path);
    char shortPath[FilePathSize];
    const uint32_t n = rt::GetShortPathNameA(chosen.c_str(), shortPath, sizeof shortPath);
    // A result of 0, or one that does not fit the buffer, keeps the path as the caller gave it.
    if (n > 0 && n < sizeof shortPath) chosen.assign(shortPath, n);
    const rt::PathParts parts = rt::SplitPath(chosen);
    std::string folder = parts.drive + parts.dir;
    // The other Open puts its own separator between folder and name, so "C:\X\" is passed on as
    // "C:\X".
    if (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
    return Open(parts.name + parts.ext, folder, mode, share);
}

// Checks the lengths, records the names, adapts the mode to the file's attributes and then opens
// the stream. A name refused for its length leaves Name, Dir and FullPath as they were.
template <class StreamT>
int NamedFile<StreamT>::Open(std::string_view name, std::string_view folder, int mode, int share) {
    IsOpen = 0;
    Io->Close();
    if (folder.size() >= FileDirSize || name.size() >= FileNameSize) return 0;
    std::string full(folder);
    // With an empty folder no separator is added, so the name stays relative to the working
    // folder.
    if (!full.empty()) full += '\\';
    full += name;
    // A path cut to fit would name another file.
    if (full.empty() || full.size() >= FilePathSize) return 0;
    CopyBounded(Name, sizeof Name, name);
    CopyBounded(Dir, sizeof Dir, folder);
    CopyBounded(FullPath, sizeof FullPath, full);

    // A folder or other non-regular object of that name is refused before the disk is changed.
    if (rt::PathExists(full) && !rt::IsRegularFile(full)) return 0;
    if (!(mode & IOF_KEEP) && !rt::PathExists(full)) MakeMissingFolders(full);

    // The value for a missing file has all bits set, so each attribute test below also asks
    // exists; otherwise a new file would look read-only and hidden.
    const uint32_t attributes = rt::GetFileAttributes(full);
    const bool exists = attributes != rt::INVALID_FILE_ATTRIBUTES;
    // A read-only file is opened for reading even when the caller asked to write; Mode shows what
    // was granted. Other files get both read and write.
    if (exists && (attributes & rt::FILE_ATTRIBUTE_READONLY))
        Mode = (mode | IOF_READ) & ~(IOF_WRITE | IOF_APPEND | IOF_TRUNC);
    else
        Mode = mode | IOF_READ | IOF_WRITE;
    const bool hidden = exists && (attributes & rt::FILE_ATTRIBUTE_HIDDEN);
    // Windows refuses to recreate an existing hidden file with plain attributes, so the bit comes
    // off before the stream is opened.
    if (hidden) rt::SetFileAttributes(full, attributes & ~rt::FILE_ATTRIBUTE_HIDDEN);

    Share = share;
    IsOpen = OpenStream();
    // The file keeps the attributes it had, hidden included.
    if (hidden && IsOpen) SetAttributes(attributes);
    // Read after SetAttributes, which reopens the stream and sets IsOpen anew.
    return IsOpen;
}

template <class StreamT>
int NamedFile<StreamT>::OpenStream() {
    return Io->Open(FullPath, Mode) && !std::ferror(Io->Stream) ? 1 : 0;
}

// Closes the stream, changes the attributes and reopens at the old position. The result reports
// the attribute change alone; whether the reopening worked is in IsOpen.
template <class StreamT>
int NamedFile<StreamT>::SetAttributes(uint32_t attributes) {
    if (!StreamOpen()) return 0;
    // Has to be asked before Close, while the stream still exists; a failed query counts as the
    // start of the file.
    int64_t position = ftello(Io->Stream);
    if (position < 0) position = 0;
    Close();
    const int result = rt::SetFileAttributes(FullPath, attributes) ? 1 : 0;
    // Reopening must not empty the file again.
    Mode &= ~(IOF_TRUNC | 0x40);
    IsOpen = OpenStream();
    Seek(position, SEEK_SET);
    return result;
}

// Returns 0 without closing the stream when the flush fails or no stream is open.
template <class StreamT>
int NamedFile<StreamT>::Close() {
    if (!Flush()) return 0;
    return Io->Close();
}

template <class StreamT>
int NamedFile<StreamT>::Flush() {
    return StreamOpen() && std::fflush(Io->Stream) == 0 ? 1 : 0;
}

template <class StreamT>
int NamedFile<StreamT>::Seek(int64_t offset, int whence) {
    return StreamOpen() && fseeko(Io->Stream, offset, whence) == 0 ? 1 : 0;
}

// Measures by seeking to the end and then back, so the caller's position is kept. A closed stream
// or a failed seek gives 0.
template <class StreamT>
int64_t NamedFile<StreamT>::Size() {
    if (!StreamOpen()) return 0;
    const int64_t position = ftello(Io->Stream);
    int64_t size = 0;
    if (fseeko(Io->Stream, 0, SEEK_END) == 0) size = ftello(Io->Stream);
    if (position >= 0) fseeko(Io->Stream, position, SEEK_SET);
    return size < 0 ? 0 : size;
}

// The count comes before the element size, unlike in fread. The result is in bytes of whole
// elements: 30 bytes left, count 10 and size 4 give 7 * 4 = 28.
template <class StreamT>
size_t NamedFile<StreamT>::Read(void* buffer, size_t count, size_t size) {
    if (!StreamOpen()) return 0;
    // C demands a repositioning or flush between writing and reading on one stream, so the stream
    // is told the direction before each transfer.
    Io->SwitchTo(StreamT::OpRead);
    return std::fread(buffer, size, count, Io->Stream) * size;
}

template <class StreamT>
int NamedFile<StreamT>::Write(const void* buffer, size_t count, size_t size) {
    if (!StreamOpen()) return 0;
    Io->SwitchTo(StreamT::OpWrite);
    std::fwrite(buffer, size, count, Io->Stream);
    // The error flag stays set until it is cleared, so an earlier failure on this stream also
    // gives 0 here.
    return std::ferror(Io->Stream) ? 0 : 1;
}

// Formats the whole text in memory first, so a formatting failure writes nothing and returns 0.
template <class StreamT>
int NamedFile<StreamT>::Printf(const char* format, ...) {
    if (!StreamOpen()) return 0;
    std::string text;
    va_list args;
    va_start(args, format);
    const bool formatted = FormatText(text, format, args);
    va_end(args);
    return formatted ? Write(text.data(), text.size(), 1) : 0;
}

// The template bodies are in this source file, so a further stream type needs its own
// instantiation line here.
template class NamedFile<ioBFile>;

// A constructor has no result to return, so the caller has to look at IsOpen.
TBFile::TBFile(ioBFile* io, std::string_view path, int mode, int share) : NamedFile<ioBFile>(io) {
    Open(path, mode, share);
}

// Returns the length with the delimiter still counted, so an empty line gives 1 and differs from
// the 0 for no line. "AB" plus delimiter gives 3 and leaves "AB" in the buffer.
int TBFile::ReadLine(char* buffer, int length, char delimiter) {
    if (Io->ReadLine(buffer, length, delimiter) == nullptr) return 0;
    const int n = static_cast<int>(std::strlen(buffer));
    if (n > 0 && buffer[n - 1] == delimiter) buffer[n - 1] = '\0';
    return n;
}
