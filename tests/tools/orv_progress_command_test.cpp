// orv-progress as the build runs it: a line it cannot read whole is refused as
// "DESCRIPTION:LINE: reason", and a refused or failed run changes no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "tools/maker_command.h"

namespace {

TEST(OrvProgressCommand, ALineWithAnythingLeftOverIsRefused) {
    const struct {
        std::string description;
        int line;
        const char* error;
    } cases[] = {
        {"score SCO.001 1 0 0 0\nquestion 1 1 1 1 3x\n", 2, "expected score, question"},
        {"score SCO.001 1 0 0 0 9\nquestion 1 1 1 1 3\n", 1, "expected score, question"},
        {"scene CTX.001\nbmp 1 ROOM 0 0 10 10 20\n", 2, "expected score, question"},
        {"scene CTX.001\nbmp 1 ROOM 0 0 10 10 # the room\n", 2, "expected score, question"},
        {"scene CTX.001\nbmp 1 " + std::string(260, 'R') + " 0 0 10 10\n", 2, "is too long"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        const orv_test::TempFolder folder;
        folder.Write("progress.txt", c.description);
        const orv_test::MakerRun run = orv_test::RunMaker(
            ORV_PROGRESS_PATH, {folder.Host("progress.txt"), folder.Host("out")}, folder.Host("stderr.txt"));
        EXPECT_EQ(run.rc, 1);
        EXPECT_EQ(run.err.rfind(folder.Host("progress.txt") + ":" + std::to_string(c.line) + ": ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_TRUE(orv_test::FilesBelow(folder.Host("out")).empty());
    }
}

TEST(OrvProgressCommand, AScoreFileDoesNotStayWhenItsSceneCannotBeWritten) {
    const orv_test::TempFolder folder;
    folder.Write("progress.txt",
                 "score SCO.001 1 0 0 0\nquestion 1 1 1 1 3\nscene CTX/CTX.001\nbmp 1 ROOM 0 0 10 10\n");
    folder.Write("out/CTX", "a file where the scene's folder must go");
    const orv_test::MakerRun run = orv_test::RunMaker(
        ORV_PROGRESS_PATH, {folder.Host("progress.txt"), folder.Host("out")}, folder.Host("stderr.txt"));
    EXPECT_EQ(run.rc, 1);
    EXPECT_EQ(run.err.rfind("orv-progress: cannot write " + folder.Host("out/CTX/CTX.001") + ": ", 0), 0u) << run.err;
    EXPECT_EQ(orv_test::FilesBelow(folder.Host("out")), std::vector<std::string>{"CTX"});

    // A score file of an earlier run stays as it was.
    folder.Write("out/SCO.001", "the earlier score");
    EXPECT_EQ(orv_test::RunMaker(ORV_PROGRESS_PATH, {folder.Host("progress.txt"), folder.Host("out")},
                                 folder.Host("stderr.txt"))
                  .rc,
              1);
    EXPECT_EQ(folder.Read("out/SCO.001"), "the earlier score");
    std::vector<std::string> files = orv_test::FilesBelow(folder.Host("out"));
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"CTX", "SCO.001"}));
}

}  // namespace
