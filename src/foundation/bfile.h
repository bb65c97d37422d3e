// Buffered stream, named file and the plain file object through which the program reads and
// writes its own files (score, history, scene context, catalogues, INI, transfer files).
// Paths are in Windows form; the runtime maps them. Every failure is a result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// Open-mode word.
inline constexpr int IOF_READ = 0x01;
inline constexpr int IOF_WRITE = 0x02;
inline constexpr int IOF_END = 0x04;  // after opening, position at the end
inline constexpr int IOF_APPEND = 0x08;
inline constexpr int IOF_TRUNC = 0x10;   // start empty
inline constexpr int IOF_KEEP = 0x20;    // must exist: no folders made, no empty file made
inline constexpr int IOF_BINARY = 0x80;  // without it a text stream

// The share word every caller gives; the runtime's default sharing applies whatever it holds.
inline constexpr int IOF_SHARE_DEFAULT = 64;

// Length limits of a named file, terminators included.
inline constexpr size_t FileNameSize = 512;
inline constexpr size_t FileDirSize = 256;
inline constexpr size_t FilePathSize = 260;

// A stream around the runtime's buffered file.
class ioBFile {
public:
    // Direction of the last transfer (LastOp).
    static constexpr int OpNone = 0;
    static constexpr int OpRead = 1;
    static constexpr int OpWrite = 2;

    FILE* Stream = nullptr;
    int LastOp = OpNone;
    int ErrorNo = 0;
    std::string ErrorMsg;
    // Called at the start of every operation with 1 when a stream is open, else 0.
    std::function<void(int open, ioBFile& file)> Hook;

    ioBFile() = default;
    ~ioBFile();
    ioBFile(const ioBFile&) = delete;
    ioBFile& operator=(const ioBFile&) = delete;

    // Closes any open stream, then opens path with the runtime mode the word selects.
    bool Open(std::string_view path, int mode);
    // 1 when an open stream was closed; 0 when none was open or the close failed. The stream
    // is gone either way: the runtime forbids touching it after a failed close.
    int Close();
    // format empty: "" while the stream is sound, else the runtime's text for the error.
    // Otherwise "<formatted> : <runtime text>\n", kept in ErrorMsg.
    const char* ErrorText();
    const char* ErrorText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Reads until length - 1 bytes are stored, the delimiter is stored, or the end of the
    // file or a byte 0xFF is met (neither stored). Null without a stream or at a set end.
    char* ReadLine(char* buffer, int length, char delimiter);

    // Repositions between reads and writes, as update streams require.
    void SwitchTo(int op);
    void Enter();
};

// A named file on an ioBFile it owns: splits the path, creates missing folders and adapts
// the mode to read-only and hidden files.
template <class StreamT>
class NamedFile {
public:
    char Name[FileNameSize] = {};
    char Dir[FileDirSize] = {};
    char FullPath[FilePathSize] = {};
    int Mode = 0;
    int Share = 0;
    // 1 when the last open attempt gave a sound stream.
    int IsOpen = 0;
    StreamT* Io;

    NamedFile();
    // Takes ownership of the stream object; null makes one.
    explicit NamedFile(StreamT* io);
    ~NamedFile();
    NamedFile(const NamedFile&) = delete;
    NamedFile& operator=(const NamedFile&) = delete;

    int Open(std::string_view path, int mode, int share = IOF_SHARE_DEFAULT);
    int Open(std::string_view name, std::string_view folder, int mode, int share);
    int OpenStream();
    int SetAttributes(uint32_t attributes);
    // Flushes, and only when that worked closes the stream. IsOpen is left as it is.
    int Close();
    int Flush();
    int Seek(int64_t offset, int whence);
    int64_t Size();
    // Bytes read (items read times size).
    size_t Read(void* buffer, size_t count, size_t size);
    // 1 when the stream's error indicator is clear afterwards.
    int Write(const void* buffer, size_t count, size_t size);
    int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

protected:
    bool StreamOpen() const { return Io->Stream != nullptr; }
};

extern template class NamedFile<ioBFile>;

// The plain file object of the system.
class TBFile : public NamedFile<ioBFile> {
public:
    TBFile() = default;
    explicit TBFile(ioBFile* io) : NamedFile<ioBFile>(io) {}
    TBFile(ioBFile* io, std::string_view path, int mode, int share = IOF_SHARE_DEFAULT);
    TBFile(std::string_view path, int mode, int share = IOF_SHARE_DEFAULT) : TBFile(nullptr, path, mode, share) {}

    // Reads a line as ioBFile::ReadLine does and drops a final delimiter. Returns the length
    // before the drop: an empty line gives 1, the end of the file 0.
    int ReadLine(char* buffer, int length, char delimiter);
};
