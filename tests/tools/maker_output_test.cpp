// What every maker does with its output: it makes missing folders, and when it cannot write
// it says so in the same words, with the system's reason, and leaves no file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "tools/maker_command.h"

namespace {

struct Maker {
    const char* name;
    const char* tool;
    const char* source;  // a good input, or empty for a maker that takes none
    // The arguments, with SOURCE and OUT standing for the input and the output path.
    std::vector<std::string> args;
    const char* written;  // the file OUT leads to, relative to OUT
};

const Maker Makers[] = {
    {"orv-msgc", ORV_MSGC_PATH, "#0\nText\n", {"SOURCE", "OUT"}, ""},
    {"orv-lde", ORV_LDE_PATH, "Numline 5\n", {"SOURCE", "OUT"}, ""},
    {"orv-pdf", ORV_PDF_PATH, "Title\n", {"SOURCE", "OUT"}, ""},
    {"orv-bmp", ORV_BMP_PATH, "picture A.BMP 4 4 000000 FFFFFF\n", {"SOURCE", "OUT"}, "/A.BMP"},
    {"orv-progress", ORV_PROGRESS_PATH, "score SCO.001 1 0 0 0\nquestion 1 1 1 1 3\n", {"SOURCE", "OUT"}, "/SCO.001"},
    {"orv-users", ORV_USERS_PATH, "G 1 One\n", {"SOURCE", "OUT", "OUT2"}, ".idx"},
    {"orv_media_make", ORV_MEDIA_MAKE_PATH, "", {"wav", "OUT", "10"}, ""},
};

std::vector<std::string> Arguments(const Maker& maker, const std::string& source, const std::string& out) {
    std::vector<std::string> args;
    for (const std::string& a : maker.args)
        args.push_back(a == "SOURCE" ? source : a == "OUT" ? out : a == "OUT2" ? out + "2" : a);
    return args;
}

TEST(MakerOutput, MissingFoldersAreMadeAndAFailureNamesTheSystemsReason) {
    for (const Maker& maker : Makers) {
        SCOPED_TRACE(maker.name);
        const orv_test::TempFolder folder;
        folder.Write("source.txt", maker.source);
        const std::string source = folder.Host("source.txt");

        const std::string nested = folder.Host("new/deeper/OUT");
        const orv_test::MakerRun made =
            orv_test::RunMaker(maker.tool, Arguments(maker, source, nested), folder.Host("stderr.txt"));
        EXPECT_EQ(made.rc, 0) << made.err;
        EXPECT_TRUE(std::filesystem::is_regular_file(nested + maker.written));

        // A file where a folder must go: no maker can make the folder.
        folder.Write("blocker", "a file");
        const std::string blocked = folder.Host("blocker/OUT");
        const orv_test::MakerRun refused =
            orv_test::RunMaker(maker.tool, Arguments(maker, source, blocked), folder.Host("stderr.txt"));
        EXPECT_EQ(refused.rc, 1);
        EXPECT_EQ(refused.err.rfind(std::string(maker.name) + ": cannot write " + folder.Host("blocker/"), 0), 0u)
            << refused.err;
        EXPECT_NE(refused.err.find(": Not a directory\n"), std::string::npos) << refused.err;
        std::filesystem::remove(folder.Host("blocker"));
        EXPECT_FALSE(std::filesystem::exists(folder.Host("blocker")));
    }
}

TEST(MakerOutput, AnOutputIsReplacedWholeAndNoTemporaryFileStays) {
    const orv_test::TempFolder folder;
    folder.Write("source.txt", "Numline 5\n");
    folder.Write("out/SCRIPT", std::string(1000, 'x'));
    const orv_test::MakerRun run = orv_test::RunMaker(
        ORV_LDE_PATH, {folder.Host("source.txt"), folder.Host("out/SCRIPT")}, folder.Host("stderr.txt"));
    ASSERT_EQ(run.rc, 0) << run.err;
    EXPECT_EQ(folder.Read("out/SCRIPT").size(), 4u);
    EXPECT_EQ(orv_test::FilesBelow(folder.Host("out")), std::vector<std::string>{"SCRIPT"});
}

}  // namespace
