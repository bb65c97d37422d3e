/*
 * Checks the Windows-style error layer: errno values become Windows error numbers, the last error
 * can be set from either kind, and numbers become system texts. Each row is tested both through
 * the plain mapping and through the stored last error, so the two can't drift apart.
 */
#include "platform/runtime/errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(RuntimeErrorsTest, ErrnoMapsToWindowsNumbers) {
    struct Row {
        int err;
        uint32_t code;
    };
    // The mapping is not one to one: EACCES, EPERM and EISDIR all become 5.
    const Row rows[] = {
        {0, 0},      {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4},  {EACCES, 5},  {EPERM, 5},   {EISDIR, 5},   {EBADF, 6},
        {ENOMEM, 8}, {EROFS, 19}, {EBUSY, 32},  {EAGAIN, 33}, {EEXIST, 80}, {EINVAL, 87}, {ENOSPC, 112}, {ENOTSUP, 31},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(rt::WinErrorFromErrno(row.err), row.code) << row.err;
        rt::SetLastErrorFromErrno(row.err);
        EXPECT_EQ(rt::GetLastError(), row.code);
    }
    rt::SetLastError(13);
    EXPECT_EQ(rt::GetLastError(), 13u);
}

TEST(RuntimeErrorsTest, SystemTextsEndLikeTheSystemsDo) {
    EXPECT_EQ(rt::SystemErrorText(2), "The system cannot find the file specified.\r\n");
    EXPECT_EQ(rt::SystemErrorText(3), "The system cannot find the path specified.\r\n");
    EXPECT_EQ(rt::SystemErrorText(5), "Access is denied.\r\n");
    EXPECT_EQ(rt::SystemErrorText(19), "The media is write protected.\r\n");
    for (uint32_t code : {0u, 13u, 32u, 33u, 80u, 87u, 112u, 31u}) {
        std::string text = rt::SystemErrorText(code);
        // More than the line end alone must be there.
        EXPECT_GT(text.size(), 4u);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << code;
        EXPECT_EQ(text.find("Unknown"), std::string::npos) << code;
    }
    // A code without a text still yields a line, with its number in decimal.
    EXPECT_EQ(rt::SystemErrorText(99999), "Unknown error (99999).\r\n");
}

}  // namespace
