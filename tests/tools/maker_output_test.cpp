// What every maker does with its output: it makes missing folders, and when it cannot write
// it says so in the same words, with the system's reason, and leaves no file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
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

// Every file a run left below folder, with its bytes.
std::map<std::string, std::string> Outputs(const orv_test::TempFolder& folder, const std::string& below) {
    std::map<std::string, std::string> files;
    for (const std::string& name : orv_test::FilesBelow(folder.Host(below)))
        files[name] = folder.Read(below + "/" + name);
    return files;
}

// Sources as editors save them: with a byte-order mark at the start and with CR LF line
// breaks, each maker writes the bytes of the plain LF source; a mark anywhere else is refused
// on its line, and so are old Mac line ends (CR alone) and UTF-16 on line 1, each named, and
// nothing is written.
TEST(MakerOutput, ABomAtTheStartAndCrLfGiveTheBytesOfThePlainSource) {
    const struct {
        const char* maker;
        std::string source;  // two lines or more; the mark goes at the start of line 2
    } sources[] = {
        {"orv-msgc", "#0\nline one\nline two\n#1\nx\n"},
        {"orv-lde", "Numline 5\nHint \"Feed pump\" @10/2\n"},
        {"orv-pdf", "Title\nA line\n"},
        {"orv-bmp", "# pictures\npicture A.BMP 4 4 000000 FFFFFF\n"},
        {"orv-progress", "score SCO.001 1 0 0 0\nquestion 1 1 1 1 3\n"},
        {"orv-users", "G 1 One\nU 1 1 ANNE\n"},
    };
    const auto crlf = [](const std::string& text) {
        std::string out;
        for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    };
    const std::string bom = "\xEF\xBB\xBF";
    for (const auto& s : sources) {
        const Maker& maker = *std::find_if(std::begin(Makers), std::end(Makers),
                                           [&](const Maker& m) { return std::string(m.name) == s.maker; });
        SCOPED_TRACE(maker.name);
        const orv_test::TempFolder folder;
        const auto run = [&](const std::string& source, const std::string& below) {
            folder.Write("source.txt", source);
            return orv_test::RunMaker(maker.tool,
                                      Arguments(maker, folder.Host("source.txt"), folder.Host(below + "/OUT")),
                                      folder.Host("stderr.txt"));
        };
        ASSERT_EQ(run(s.source, "plain").rc, 0);
        const std::map<std::string, std::string> plain = Outputs(folder, "plain");
        ASSERT_FALSE(plain.empty());
        for (const auto& [name, source] : {std::pair<const char*, std::string>{"a mark at the start", bom + s.source},
                                           {"CR LF", crlf(s.source)},
                                           {"both", bom + crlf(s.source)}}) {
            SCOPED_TRACE(name);
            const orv_test::MakerRun made = run(source, name);
            EXPECT_EQ(made.rc, 0) << made.err;
            EXPECT_EQ(Outputs(folder, name), plain);
        }
        const size_t second = s.source.find('\n') + 1;
        std::string cr = s.source, utf16;
        std::replace(cr.begin(), cr.end(), '\n', '\r');
        for (char c : s.source) utf16 += std::string{c, '\0'};
        const struct {
            const char* name;
            std::string source;
            int line;
            const char* reason;
        } refusals[] = {
            {"a mark inside", s.source.substr(0, second) + bom + s.source.substr(second), 2,
             "U+FEFF, a byte-order mark"},
            {"old Mac line ends", cr, 1, "the file has old Mac line ends (CR only)"},
            {"UTF-16", utf16, 1, "UTF-16 (NUL bytes every other byte), as some Windows editors save"},
            {"UTF-16 with its mark", "\xFF\xFE" + utf16, 1, "UTF-16 (a UTF-16 byte-order mark at its start)"},
        };
        for (const auto& r : refusals) {
            SCOPED_TRACE(r.name);
            const orv_test::MakerRun refused = run(r.source, r.name);
            EXPECT_EQ(refused.rc, 1);
            EXPECT_EQ(refused.err.rfind(folder.Host("source.txt") + ":" + std::to_string(r.line) + ": ", 0), 0u)
                << refused.err;
            EXPECT_NE(refused.err.find(r.reason), std::string::npos) << refused.err;
            EXPECT_TRUE(orv_test::FilesBelow(folder.Host(r.name)).empty());
        }
    }
}

// Every maker answers --help with its usage on standard output and exit code 0.
TEST(MakerOutput, HelpGivesTheUsage) {
    const orv_test::TempFolder folder;
    for (const auto& [name, tool] : std::initializer_list<std::pair<std::string, const char*>>{
             {"orv-msgc", ORV_MSGC_PATH},
             {"orv-lde", ORV_LDE_PATH},
             {"orv-pdf", ORV_PDF_PATH},
             {"orv-bmp", ORV_BMP_PATH},
             {"orv-progress", ORV_PROGRESS_PATH},
             {"orv-users", ORV_USERS_PATH},
             {"orv_media_make", ORV_MEDIA_MAKE_PATH},
             {"orv-isamcheck", ORV_ISAMCHECK_PATH},
         }) {
        SCOPED_TRACE(name);
        const orv_test::MakerRun help = orv_test::RunMaker(tool, {"--help"}, folder.Host("stderr.txt"));
        EXPECT_EQ(help.rc, 0);
        EXPECT_EQ(help.out.rfind("usage: " + name + " ", 0), 0u) << help.out;
        EXPECT_EQ(help.err, "");
        const orv_test::MakerRun bare = orv_test::RunMaker(tool, {}, folder.Host("stderr.txt"));
        EXPECT_EQ(bare.rc, 2);
        EXPECT_EQ(bare.err, help.out);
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
