// The orv_media_make command: every number checked against its range, too large a file
// refused before it is made, and nothing written for a refused command.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "tools/maker_command.h"

namespace {

// In the wav rows the values before the one at fault are good, so the message must name the last
// argument given. The size row passes each range on its own and fails on the product: 3600 s *
// 192000 * 2 channels * 2 bytes = 2764800000. One argument too many ends with 2 and the usage, a
// bad value with 1.
TEST(MediaMakeCommand, ArgumentsTable) {
    const struct {
        std::vector<std::string> args;  // after the kind and the output
        int rc;
        const char* error;
    } wav[] = {
        {{"abc"}, 1, "ms: \"abc\" is not a number from 1 to 3600000"},
        {{"200", "abc"}, 1, "hz: \"abc\" is not a number from 1 to 20000"},
        {{"200x"}, 1, "ms: \"200x\" is not"},
        {{"-5"}, 1, "ms: \"-5\" is not"},
        {{"200", "440", "100"}, 1, "rate: \"100\" is not a number from 1000 to 192000"},
        {{"200", "440", "22050", "3"}, 1, "channels: \"3\" is not a number from 1 to 2"},
        {{"200", "440", "22050", "1", "12"}, 1, "bits: \"12\" is not 8 or 16"},
        {{"3600000", "440", "192000", "2", "16"}, 1, "the file would be 2764800000 bytes long, more than 268435456"},
        {{"200", "440", "22050", "1", "16", "9"}, 2, "usage: orv_media_make"},
        {{"200", "440", "22050", "2", "8"}, 0, ""},
        {{}, 0, ""},
    };
    // Where two values are bad, the first is the one named: width and height are both 100000 and
    // the message speaks of width. The size row is 4096 * 4096 pixels * 3 bytes * 10000 frames =
    // 503316480000, a number beyond 32 bits.
    const struct {
        std::vector<std::string> args;
        int rc;
        const char* error;
    } avi[] = {
        {{"100000", "100000"}, 1, "width: \"100000\" is not a number from 1 to 4096"},
        {{"160", "120", "0"}, 1, "frames: \"0\" is not a number from 1 to 10000"},
        {{"160", "120", "20", "0"}, 1, "fps: \"0\" is not a number from 1 to 1000"},
        {{"160", "120", "20", "10", "x"}, 1, "hz: \"x\" is not"},
        {{"4096", "4096", "10000"}, 1, "the file would be 503316480000 bytes long"},
        {{"32", "24", "5", "10", "330"}, 0, ""},
    };
    orv_test::TempFolder folder;
    // The kind serves as first argument and as file extension. stderr.txt stands beside out, not
    // in it, so it never counts as a file that a refused run left.
    const auto check = [&folder](const std::string& kind, const std::vector<std::string>& rest, int rc,
                                 const std::string& error) {
        SCOPED_TRACE(kind + " " + testing::PrintToString(rest));
        const std::string out = folder.Host("out/SND/TONE." + kind);
        std::vector<std::string> args = {kind, out};
        args.insert(args.end(), rest.begin(), rest.end());
        const orv_test::MakerRun run = orv_test::RunMaker(ORV_MEDIA_MAKE_PATH, args, folder.Host("stderr.txt"));
        EXPECT_EQ(run.rc, rc) << run.err;
        if (rc == 0) {
            // A plain WAV header takes 44 bytes, so a larger wav file holds samples too.
            EXPECT_GT(std::filesystem::file_size(out), 44u);
        } else {
            EXPECT_NE(run.err.find(error), std::string::npos) << run.err;
            EXPECT_TRUE(orv_test::FilesBelow(folder.Host("out")).empty());
        }
        // The last wav row succeeds and leaves its file; without this removal the empty-folder
        // check of a later refused row could find an earlier row's output.
        std::filesystem::remove_all(folder.Host("out"));
    };
    for (const auto& c : wav) check("wav", c.args, c.rc, c.error);
    check("mp3", {}, 1, "orv_media_make: unknown kind \"mp3\": wav (a tone) or avi (a clip)\nusage: ");
    for (const auto& c : avi) check("avi", c.args, c.rc, c.error);
}

}  // namespace
