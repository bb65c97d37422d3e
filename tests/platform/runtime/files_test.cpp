/*
 * Exercises stream and descriptor I/O against real files in a temp folder. Names go in
 * Windows-style, often in another case than on disk, and the outcome is checked through host paths
 * or a second descriptor. Streams translate line ends on text reads, while descriptors, mapped
 * views, renames and folder syncs work on plain bytes and names. Failures are checked through
 * errno, GetLastError or both. The I/O fault hook and the hidden provider outlive the call that
 * sets them, so a test that installs one depends on the fixture to remove it.
 */
#include "platform/runtime/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/runtime/errors.h"
#include "support/temp_folder.h"

namespace {

using orv_test::TempFolder;

class RuntimeFilesTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends a test early. The hooks and providers set here capture locals
    // by reference, so one left installed would be called by a later test with dangling
    // references.
    void TearDown() override {
        rt::SetIoFaultHook(nullptr);
        rt::ResetHiddenProvider();
    }
    // The 0777 mask drops the file type and the set-id bits, leaving the nine permission bits to
    // compare.
    mode_t ModeOf(const std::string& relative) {
        struct stat st;
        EXPECT_EQ(stat(tmp.Host(relative).c_str(), &st), 0);
        return st.st_mode & 0777;
    }
    TempFolder tmp;
};

// Reads from the current position to the end one character at a time. The int keeps EOF apart from
// a byte of 0xFF, which a char could confuse with it.
std::string ReadAll(FILE* stream) {
    std::string text;
    for (int c; (c = fgetc(stream)) != EOF;) text += static_cast<char>(c);
    return text;
}

// The file holds 11 bytes: "ab" CR LF at 0 to 3, "cd" CR LF at 4 to 7, then a lone CR at 8, "e" at
// 9 and LF at 10. Text reads hide the CR of each pair, yet ftell counts it, so a position taken
// from ftell can be handed back to fseek.
TEST_F(RuntimeFilesTest, TextReadsAbsorbCrBeforeLfKeepingBytePositions) {
    tmp.Write("t.txt", "ab\r\ncd\r\n\re\n");
    FILE* stream = rt::OpenStream(tmp.Win("T.TXT"), "r");
    ASSERT_NE(stream, nullptr);
    char line[16];
    ASSERT_NE(fgets(line, sizeof line, stream), nullptr);
    EXPECT_STREQ(line, "ab\n");
    // Three characters were delivered but four bytes consumed.
    EXPECT_EQ(ftell(stream), 4);
    ASSERT_EQ(fseek(stream, 4, SEEK_SET), 0);
    ASSERT_NE(fgets(line, sizeof line, stream), nullptr);
    EXPECT_STREQ(line, "cd\n");
    EXPECT_EQ(ftell(stream), 8);
    EXPECT_EQ(ReadAll(stream), "\re\n");  // a lone CR stays
    EXPECT_EQ(ftell(stream), 11);

    ASSERT_EQ(fseek(stream, 0, SEEK_SET), 0);
    char block[32];
    // A block read drops the same CRs: 9 characters arrive, while the position moves on by all 11
    // bytes.
    size_t got = fread(block, 1, sizeof block, stream);
    EXPECT_EQ(std::string(block, got), "ab\ncd\n\re\n");
    EXPECT_EQ(ftell(stream), 11);
    // Three bytes before the end is offset 8, the lone CR. Reading it leaves 9, and skipping one
    // byte lands on the LF at 10, so seeks count raw bytes from either origin.
    ASSERT_EQ(fseek(stream, -3, SEEK_END), 0);
    EXPECT_EQ(fgetc(stream), '\r');
    ASSERT_EQ(fseek(stream, 1, SEEK_CUR), 0);
    EXPECT_EQ(fgetc(stream), '\n');
    EXPECT_EQ(fclose(stream), 0);
}

TEST_F(RuntimeFilesTest, TextReadJoinsCrLfAcrossReadAheadChunks) {
    // Around a 4096-byte block, the leads put the pair wholly inside it (4094), split with CR last
    // and LF first in the next block (4095), and wholly in the next block (4096). In the split
    // case the reader must hold back the CR until it has seen what follows.
    for (size_t lead : {4094u, 4095u, 4096u}) {
        tmp.Write("big.txt", std::string(lead, 'x') + "\r\ny");
        FILE* stream = rt::OpenStream(tmp.Win("big.txt"), "rt");
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(ReadAll(stream), std::string(lead, 'x') + "\ny") << lead;
        EXPECT_EQ(ftell(stream), static_cast<long>(lead + 3));
        fclose(stream);
    }
}

// Only text reads translate. Writing puts out the bytes as given, and binary mode shows them as
// stored.
TEST_F(RuntimeFilesTest, TextWritesAndBinaryReadsLeaveBytesAlone) {
    FILE* out = rt::OpenStream(tmp.Win("w.txt"), "w");
    ASSERT_NE(out, nullptr);
    fputs("a\nb\n", out);
    fprintf(out, "%d\n", 42);
    // Four bytes from fputs and three from "42\n". Expanding LF to CR LF would have made it 10.
    EXPECT_EQ(ftell(out), 7);
    fclose(out);
    EXPECT_EQ(tmp.Read("w.txt"), "a\nb\n42\n");

    FILE* append = rt::OpenStream(tmp.Win("w.txt"), "a+t");
    ASSERT_NE(append, nullptr);
    fputs("z\r\n", append);
    // C requires a reposition between writing and reading on the same update stream. The read then
    // hides the CR just appended, though the file keeps it, as the host read below shows.
    ASSERT_EQ(fseek(append, 0, SEEK_SET), 0);
    EXPECT_EQ(ReadAll(append), "a\nb\n42\nz\n");
    fclose(append);
    EXPECT_EQ(tmp.Read("w.txt"), "a\nb\n42\nz\r\n");

    FILE* binary = rt::OpenStream(tmp.Win("w.txt"), "rb");
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(ReadAll(binary), "a\nb\n42\nz\r\n");
    fclose(binary);

    FILE* update = rt::OpenStream(tmp.Win("w.txt"), "r+");
    ASSERT_NE(update, nullptr);
    // Offset 2 is the "b" of the second line. One byte is overwritten in place, with nothing
    // shifted or cut.
    ASSERT_EQ(fseek(update, 2, SEEK_SET), 0);
    fputc('B', update);
    // A seek that moves nowhere, needed to switch the stream from writing to reading. The next
    // byte is the LF at offset 3.
    ASSERT_EQ(fseek(update, 0, SEEK_CUR), 0);
    EXPECT_EQ(fgetc(update), '\n');
    fclose(update);
    EXPECT_EQ(tmp.Read("w.txt"), "a\nB\n42\nz\r\n");
}

TEST_F(RuntimeFilesTest, OpenStreamFailures) {
    tmp.MakeDirs("folder");
    struct Row {
        std::string path;
        const char* mode;
        uint32_t lastError;
    };
    // A missing file and a missing folder give different errors, and a folder is refused even for
    // reading. A mode is valid only as a whole: "rw" and "w++" fail although they start with a
    // good letter.
    const Row rows[] = {
        {tmp.Win("none.txt"), "r", rt::ERROR_FILE_NOT_FOUND},  {tmp.Win("none\\x.txt"), "w", rt::ERROR_PATH_NOT_FOUND},
        {tmp.Win("folder"), "r", rt::ERROR_ACCESS_DENIED},     {tmp.Win("x.txt"), "x", rt::ERROR_INVALID_PARAMETER},
        {tmp.Win("x.txt"), "rw", rt::ERROR_INVALID_PARAMETER}, {tmp.Win("x.txt"), "w++", rt::ERROR_INVALID_PARAMETER},
        {tmp.Win("x.txt"), "", rt::ERROR_INVALID_PARAMETER},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(rt::OpenStream(row.path, row.mode), nullptr) << row.path << " " << row.mode;
        EXPECT_EQ(rt::GetLastError(), row.lastError) << row.path << " " << row.mode;
    }
    // The bad modes must be refused before anything is opened, or "w++" would have left an empty
    // file behind.
    EXPECT_FALSE(std::filesystem::exists(tmp.Host("x.txt")));
}

TEST_F(RuntimeFilesTest, ReadOnlyComesFromPermissionBits) {
    tmp.Write("f.dat", "data");
    tmp.MakeDirs("dir");
    // NORMAL stands for a plain file with no other attribute set; a folder reports DIRECTORY
    // alone.
    EXPECT_EQ(rt::GetFileAttributes(tmp.Win("F.DAT")), rt::FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(rt::GetFileAttributes(tmp.Win("dir")), rt::FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(rt::GetFileAttributes(tmp.Win("none")), rt::INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(rt::GetLastError(), rt::ERROR_FILE_NOT_FOUND);

    chmod(tmp.Host("f.dat").c_str(), 0444);
    // Even when the owner is root, who could write it anyway.
    EXPECT_EQ(rt::GetFileAttributes(tmp.Win("f.dat")), rt::FILE_ATTRIBUTE_READONLY);
    // NORMAL must give the owner's write bit back without disturbing the read bits; the next call,
    // with READONLY, has to clear the write bit of owner, group and others alike.
    ASSERT_TRUE(rt::SetFileAttributes(tmp.Win("f.dat"), rt::FILE_ATTRIBUTE_NORMAL));
    EXPECT_NE(ModeOf("f.dat") & S_IWUSR, 0u);
    EXPECT_EQ(ModeOf("f.dat") & 0444, 0444u);
    ASSERT_TRUE(rt::SetFileAttributes(tmp.Win("f.dat"), rt::FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(ModeOf("f.dat") & 0222, 0u);
    EXPECT_EQ(rt::GetFileAttributes(tmp.Win("f.dat")), rt::FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(rt::SetFileAttributes(tmp.Win("none"), rt::FILE_ATTRIBUTE_NORMAL));
}

TEST_F(RuntimeFilesTest, HiddenGoesThroughTheProvider) {
    tmp.Write("h.dat", "");
    // With no provider installed, asking for HIDDEN succeeds but is not remembered: the file still
    // reads back as NORMAL.
    EXPECT_TRUE(rt::SetFileAttributes(tmp.Win("h.dat"), rt::FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(rt::GetFileAttributes(tmp.Win("h.dat")), rt::FILE_ATTRIBUTE_NORMAL);

    std::string hiddenHost;
    // The provider is a pair: the first function answers whether a host path is hidden, the second
    // records a change and reports success. This one remembers a single path, enough for one file.
    rt::SetHiddenProvider({[&](std::string_view host) { return host == hiddenHost; },
                           [&](std::string_view host, bool hidden) {
                               hiddenHost = hidden ? std::string(host) : std::string();
                               return true;
                           }});
    ASSERT_TRUE(rt::SetFileAttributes(tmp.Win("H.DAT"), rt::FILE_ATTRIBUTE_HIDDEN));
    // The provider is handed the host path in its on-disk case, though the caller wrote H.DAT.
    // Otherwise the lookup under h.dat would miss.
    EXPECT_EQ(hiddenHost, tmp.Host("h.dat"));
    EXPECT_EQ(rt::GetFileAttributes(tmp.Win("h.dat")), rt::FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(rt::SetFileAttributes(tmp.Win("h.dat"), rt::FILE_ATTRIBUTE_HIDDEN | rt::FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(rt::GetFileAttributes(tmp.Win("h.dat")), rt::FILE_ATTRIBUTE_HIDDEN | rt::FILE_ATTRIBUTE_READONLY);
    // NORMAL reaches the provider as hidden = false, which empties the remembered path.
    ASSERT_TRUE(rt::SetFileAttributes(tmp.Win("h.dat"), rt::FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(hiddenHost, "");
}

TEST_F(RuntimeFilesTest, DescriptorsReadWriteSeekAndSize) {
    int fd = rt::FileOpen(tmp.Win("d.bin"), rt::OF_READWRITE | rt::OF_CREATE);
    ASSERT_GE(fd, 0);
    // Close-on-exec keeps the descriptor from leaking into programs started later.
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(rt::FileWrite(fd, "0123456789", 10), 10);
    // The offset is past the signed 32-bit range, so a narrowing anywhere on the way would show
    // here. The size becomes the offset plus the 2 bytes written; the gap is never filled in.
    EXPECT_EQ(rt::FileWriteAt(fd, "AB", 2, 0xC0000000LL), 2);
    EXPECT_EQ(rt::FileSize(fd), 0xC0000002LL);
    EXPECT_TRUE(rt::FileTruncate(fd, 10));
    EXPECT_EQ(rt::FileSeek(fd, 6, SEEK_SET), 6);
    char buffer[8] = {};
    EXPECT_EQ(rt::FileRead(fd, buffer, sizeof buffer), 4);  // short only at the end
    EXPECT_EQ(std::string(buffer, 4), "6789");
    // A positioned read leaves the descriptor's own position at 10, where the previous read ended.
    // Had it moved to 4, the one-byte read that follows would return 1 instead of 0.
    EXPECT_EQ(rt::FileReadAt(fd, buffer, 3, 1), 3);
    EXPECT_EQ(std::string(buffer, 3), "123");
    EXPECT_EQ(rt::FileRead(fd, buffer, 1), 0);
    EXPECT_TRUE(rt::FileSync(fd));
    EXPECT_TRUE(rt::FileClose(fd));
    EXPECT_EQ(rt::FileSeek(fd, 0, SEEK_SET), -1);
    EXPECT_EQ(rt::GetLastError(), rt::ERROR_INVALID_HANDLE);
}

TEST_F(RuntimeFilesTest, DescriptorOpenFlags) {
    tmp.Write("e.bin", "x");
    tmp.MakeDirs("dir");
    std::filesystem::create_symlink(tmp.Host("e.bin"), tmp.Host("link"));
    // OF_EXCL refuses an existing file even without OF_CREATE, and finds it under a name in
    // another case.
    EXPECT_EQ(rt::FileOpen(tmp.Win("E.BIN"), rt::OF_READWRITE | rt::OF_EXCL), -1);
    EXPECT_EQ(rt::GetLastError(), rt::ERROR_FILE_EXISTS);
    EXPECT_EQ(rt::FileOpen(tmp.Win("link"), rt::OF_READ | rt::OF_NOFOLLOW), -1);
    // A folder is refused although a plain POSIX open for reading would accept it.
    EXPECT_EQ(rt::FileOpen(tmp.Win("dir"), rt::OF_READ), -1);
    EXPECT_EQ(rt::FileOpen(tmp.Win("none"), rt::OF_READ), -1);
    EXPECT_EQ(rt::GetLastError(), rt::ERROR_FILE_NOT_FOUND);
    // Some access flag is required: zero is an invalid request, not a default of reading.
    EXPECT_EQ(rt::FileOpen(tmp.Win("e.bin"), 0), -1);
    EXPECT_EQ(rt::GetLastError(), rt::ERROR_INVALID_PARAMETER);

    int fd = rt::FileOpen(tmp.Win("e.bin"), rt::OF_WRITE | rt::OF_TRUNCATE);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(rt::FileClose(fd));
    EXPECT_EQ(tmp.Read("e.bin"), "");
}

TEST_F(RuntimeFilesTest, FaultHookFailsChosenTransfers) {
    int fd = rt::FileOpen(tmp.Win("f.bin"), rt::OF_READWRITE | rt::OF_CREATE);
    ASSERT_GE(fd, 0);
    int calls = 0;
    // The hook sees the operation and its descriptor before the transfer. A nonzero result becomes
    // the errno of the failed call, and zero lets the call go on.
    rt::SetIoFaultHook([&](rt::IoOp op, int hookFd) {
        ++calls;
        EXPECT_EQ(hookFd, fd);
        return op == rt::IoOp::Write ? ENOSPC : 0;
    });
    EXPECT_EQ(rt::FileWrite(fd, "abc", 3), -1);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(rt::GetLastError(), rt::ERROR_DISK_FULL);
    EXPECT_EQ(rt::FileWriteAt(fd, "abc", 3, 0), -1);
    char c;
    // Both writes were stopped before reaching the file, so it is still empty and the read meets
    // its end. That read also went through the hook, making three calls.
    EXPECT_EQ(rt::FileRead(fd, &c, 1), 0);
    EXPECT_EQ(calls, 3);
    rt::SetIoFaultHook([](rt::IoOp, int) { return EIO; });
    EXPECT_EQ(rt::FileReadAt(fd, &c, 1, 0), -1);
    EXPECT_EQ(errno, EIO);
    rt::SetIoFaultHook(nullptr);
    // The failed write did not move the position, so these bytes land at offset 0 and make up the
    // whole file.
    EXPECT_EQ(rt::FileWrite(fd, "abc", 3), 3);
    rt::FileClose(fd);
    EXPECT_EQ(tmp.Read("f.bin"), "abc");
}

// The folder of the named entry is synced, found case-insensitively as every name is, and
// the hook sees the folder's own descriptor and can fail the sync.
TEST_F(RuntimeFilesTest, AFolderSyncGoesToTheFolderOfTheNameAndThroughTheFaultHook) {
    std::filesystem::create_directories(tmp.Host("Sub"));
    std::string seen;
    rt::SetIoFaultHook([&](rt::IoOp op, int fd) {
        // Other operations pass, so only the folder's sync can fail the call.
        if (op != rt::IoOp::FolderSync) return 0;
        // Linux shows what a descriptor has open as a link under /proc/self/fd, which proves that
        // the folder itself was opened, in its on-disk case.
        seen = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).string();
        return seen.empty() ? 0 : EIO;
    });
    // The named file need not exist; only its folder has to be found.
    EXPECT_FALSE(rt::FolderSyncOf(tmp.Win("SUB/NOT-YET.IDX")));
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(seen, tmp.Host("Sub"));
    rt::SetIoFaultHook(nullptr);
    EXPECT_TRUE(rt::FolderSyncOf(tmp.Win("SUB/NOT-YET.IDX")));
    // The folder itself is missing here, so the error is about the path and not about a file.
    EXPECT_FALSE(rt::FolderSyncOf(tmp.Win("NONE/FILE.IDX")));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(rt::GetLastError(), rt::ERROR_PATH_NOT_FOUND);
}

TEST_F(RuntimeFilesTest, AViewShowsWritesThroughAnotherDescriptorAtOnce) {
    int writer = rt::FileOpen(tmp.Win("v.bin"), rt::OF_READWRITE | rt::OF_CREATE);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(rt::FileWriteAt(writer, "0123456789", 10, 0), 10);
    // The view is mapped from a separate descriptor, so new bytes can reach it only through the
    // shared mapping of the file.
    int reader = rt::FileOpen(tmp.Win("v.bin"), rt::OF_READ);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(rt::FileMapView(reader, 11).bytes, nullptr);  // longer than the file
    EXPECT_EQ(errno, EINVAL);
    rt::FileView view = rt::FileMapView(reader, 10);
    ASSERT_NE(view.bytes, nullptr);
    char seen[4] = {};
    ASSERT_EQ(rt::FileViewRead(view, seen, 3, 4), 3);
    EXPECT_EQ(std::string(seen, 3), "456");
    ASSERT_EQ(rt::FileWriteAt(writer, "xyz", 3, 4), 3);
    ASSERT_EQ(rt::FileViewRead(view, seen, 3, 4), 3);
    EXPECT_EQ(std::string(seen, 3), "xyz");
    // Out of the view, or refused by the fault hook as a read would be.
    EXPECT_EQ(rt::FileViewRead(view, seen, 3, 8), -1);
    // A view read is reported to the hook as a Read on the descriptor the view was mapped from.
    rt::SetIoFaultHook([&](rt::IoOp op, int fd) { return op == rt::IoOp::Read && fd == reader ? EIO : 0; });
    EXPECT_EQ(rt::FileViewRead(view, seen, 1, 0), -1);
    EXPECT_EQ(errno, EIO);
    rt::FileUnmapView(view);
    // Unmapping clears the caller's view, so a stale pointer is not left in it.
    EXPECT_EQ(view.bytes, nullptr);
    rt::FileClose(reader);
    rt::FileClose(writer);
}

TEST_F(RuntimeFilesTest, AViewOfAFileCutShortFailsReadsPastTheNewEndAndKeepsTheRest) {
    // Taken at run time because the fault depends on whole pages, whose size differs between
    // machines.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const std::string bytes(3 * page, 'a');
    int writer = rt::FileOpen(tmp.Win("s.bin"), rt::OF_READWRITE | rt::OF_CREATE);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(rt::FileWriteAt(writer, bytes.data(), bytes.size(), 0), static_cast<int64_t>(bytes.size()));
    int reader = rt::FileOpen(tmp.Win("s.bin"), rt::OF_READ);
    ASSERT_GE(reader, 0);
    rt::FileView view = rt::FileMapView(reader, bytes.size());
    ASSERT_NE(view.bytes, nullptr);
    // As a user copying a file over it does: another descriptor cuts the file short.
    ASSERT_TRUE(rt::FileTruncate(writer, static_cast<int64_t>(page + 10)));
    struct Case {
        const char* what;
        size_t offset, count;
        int64_t result;
    };
    // The third row starts at page + 5 and runs to 2 * page + 5, so it fails midway and must still
    // give -1, not a partial count. The last row shows that a caught fault leaves the view usable.
    const Case cases[] = {
        {"inside the file", page, 10, 10},
        {"a whole page past the end", 2 * page, 8, -1},
        {"from inside across into a page past the end", page + 5, page, -1},
        {"the last byte of the view", 3 * page - 1, 1, -1},
        {"inside the file after failed reads", 0, 4, 4},
    };
    std::string seen(page, '\0');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so that an EIO from the previous row cannot pass for this one.
        errno = 0;
        EXPECT_EQ(rt::FileViewRead(view, seen.data(), c.count, c.offset), c.result);
        if (c.result < 0)
            EXPECT_EQ(errno, EIO);
        else
            EXPECT_EQ(seen.substr(0, c.count), std::string(c.count, 'a'));
    }
    // A touch of the same pages outside a guarded read is still the fault it always was.
    const uint8_t* past = view.bytes + 2 * page;
    // The death test runs the touch in a child process, so the crash does not end the test run.
    // The volatile keeps the compiler from dropping an unused read.
    EXPECT_DEATH({ [[maybe_unused]] volatile uint8_t touched = *past; }, "");
    rt::FileUnmapView(view);
    rt::FileClose(reader);
    rt::FileClose(writer);
}

TEST_F(RuntimeFilesTest, RenameNeverReplaces) {
    tmp.Write("from", "new");
    tmp.Write("to", "old");
    errno = 0;
    // The target is found despite its case, and both files must keep their contents after the
    // refusal.
    EXPECT_FALSE(rt::FileRename(tmp.Win("FROM"), tmp.Win("TO")));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(rt::GetLastError(), rt::ERROR_FILE_EXISTS);
    EXPECT_EQ(tmp.Read("from"), "new");
    EXPECT_EQ(tmp.Read("to"), "old");

    EXPECT_TRUE(rt::FileRename(tmp.Win("from"), tmp.Win("moved")));
    EXPECT_EQ(tmp.Read("moved"), "new");
    EXPECT_FALSE(std::filesystem::exists(tmp.Host("from")));
    EXPECT_FALSE(rt::FileRename(tmp.Win("from"), tmp.Win("other")));
    EXPECT_EQ(rt::GetLastError(), rt::ERROR_FILE_NOT_FOUND);
    // The source exists this time, so the error comes from the missing target folder.
    EXPECT_FALSE(rt::FileRename(tmp.Win("moved"), tmp.Win("none\\moved")));
    EXPECT_EQ(rt::GetLastError(), rt::ERROR_PATH_NOT_FOUND);

    // Replacing is a separate call: the same kind of move, but onto an existing target, which
    // takes the new contents while the source name goes.
    EXPECT_TRUE(rt::FileReplace(tmp.Win("moved"), tmp.Win("to")));
    EXPECT_EQ(tmp.Read("to"), "new");
    EXPECT_FALSE(std::filesystem::exists(tmp.Host("moved")));

    EXPECT_TRUE(rt::FileDelete(tmp.Win("TO")));
    EXPECT_FALSE(rt::FileDelete(tmp.Win("to")));
    EXPECT_EQ(rt::GetLastError(), rt::ERROR_FILE_NOT_FOUND);
    EXPECT_GT(rt::ProcessId(), 0);
}

}  // namespace
