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

// Each description beside its good form: a refused one names its line and the real reason,
// and writes nothing.
TEST(OrvProgressCommand, DescriptionsTable) {
    const std::string question = "question 1 1 1 1 3\n";
    const struct {
        std::string description;
        int line;  // 0: accepted
        const char* error;
    } cases[] = {
        {"score SCO.001 1 0 0 0\nquestion 1 1 1 1 3x\n", 2, "STATE: \"3x\" is not a whole number"},
        {"score SCO.001 1 0 0 0 9\n" + question, 1, "score takes 5 values, not 6"},
        {"scene CTX.001\nbmp 1 ROOM 0 0 10 10 20\n", 2, "bmp takes 6 values, not 7"},
        {"scene CTX.001\nbmp 1 ROOM 0 0 10 10 # the room\n", 2, "'#' starts a comment only at the start of a line"},
        {"scene CTX.001\nbmp 1 " + std::string(260, 'R') + " 0 0 10 10\n", 2, "is too long"},
        {"scene CTX.001\nbmp 1 ROOM 0 0 10 10\n", 0, ""},
        {"frame SCO.001\n", 1, "\"frame\" is no line kind: score, question, scene or bmp"},
        // The score file holds one entry per question line; the count must be theirs.
        {"score SCO.001 3 0 0 0\n" + question, 1, "the score line counts 3 questions, but 1 question line follows"},
        {"score SCO.001 3 0 0 0\n" + question + question + question, 0, ""},
        {"score SCO.001 2 2 0 0\n" + question + question + question, 1, "counts 2 (step 1) or 4 (both steps)"},
        {"score SCO.001 2 2 0 0\n" + question + question, 0, ""},
        // A path that leaves the output folder.
        {"score /tmp/SCO.001 1 0 0 0\n" + question, 1, "the path /tmp/SCO.001 is not inside the output folder"},
        {"score sub/../../SCO.001 1 0 0 0\n" + question, 1, "the path sub/../../SCO.001 is not inside"},
        {"score sub/SCO.001 1 0 0 0\n" + question, 0, ""},
        {"score SCO.001 1 0 0 0\nquestion 1 1\n", 2, "question takes 5 values, not 2"},
        {"score SCO.001 1 0 0 0\nquestion 1 +1 1 1 3\n", 2,
         "MAX: \"+1\" is written with '+', which a number takes none of: write 1"},
        // A second one would silently take the place of the first.
        {"score SCO.001 1 0 0 0\n" + question + "score SCO.002 1 0 0 0\n", 3,
         "a second score line; the first is on line 1"},
        {"scene CTX.001\nbmp 1 ROOM 0 0 10 10\nscene CTX.002\n", 3, "a second scene line; the first is on line 1"},
        // Nothing to write: the last line, or line 1 of an empty description.
        {"# a run\n# to come\n", 2, "a score line with its question lines, or a scene line, is needed"},
        {"", 1, "a score line with its question lines, or a scene line, is needed"},
        {"scene CTX.001\nbmp 1 P\xE2\x89\xA5 0 0 10 10\n", 2, "(U+2265) is not in Windows-1252"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        const orv_test::TempFolder folder;
        folder.Write("progress.txt", c.description);
        const orv_test::MakerRun run = orv_test::RunMaker(
            ORV_PROGRESS_PATH, {folder.Host("progress.txt"), folder.Host("out")}, folder.Host("stderr.txt"));
        if (c.line == 0) {
            EXPECT_EQ(run.rc, 0) << run.err;
            EXPECT_FALSE(orv_test::FilesBelow(folder.Host("out")).empty());
            continue;
        }
        EXPECT_EQ(run.rc, 1);
        EXPECT_EQ(run.err.rfind(folder.Host("progress.txt") + ":" + std::to_string(c.line) + ": ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_TRUE(orv_test::FilesBelow(folder.Host("out")).empty());
    }
}

// A picture's name is stored in the saved scene in Windows-1252, as the program names files.
TEST(OrvProgressCommand, APictureNameIsStoredInWindows1252) {
    const orv_test::TempFolder folder;
    folder.Write("progress.txt", "scene CTX.001\nbmp 1 VANNE_\xC3\x89 0 0 10 10\n");
    const orv_test::MakerRun run = orv_test::RunMaker(
        ORV_PROGRESS_PATH, {folder.Host("progress.txt"), folder.Host("out")}, folder.Host("stderr.txt"));
    ASSERT_EQ(run.rc, 0) << run.err;
    EXPECT_NE(folder.Read("out/CTX.001").find(std::string("BMP\\VANNE_\xC9.BMP\0", 16)), std::string::npos);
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
