/*
 * Checks how Windows-style names become host paths and back, and which names the program may
 * touch. Lookups ignore case against a real folder tree, so a name takes its on-disk spelling
 * where it exists and keeps its own where it does not. The confinement tests build on the same
 * mapping: a name is resolved first, then compared with the allowed roots. Program path, roots,
 * drive type and working folder belong to the process, so tests that change them have to put them
 * back.
 */
#include "platform/runtime/paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "platform/runtime/errors.h"
#include "support/temp_folder.h"

namespace {

using orv_test::TempFolder;

class RuntimePathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        tmp.MakeDirs("MSG/GB");
        tmp.Write("MSG/GB/COMMON.MSG", "x");
    }
    // Inherited by the confinement tests as well, which replace SetUp but rely on this to drop
    // their roots.
    void TearDown() override {
        rt::SetProgramPath("");
        rt::ResetAllowedRoots();
        rt::ClearDriveTypeOverride();
    }
    TempFolder tmp;
};

TEST_F(RuntimePathsTest, HostPathMapsWindowsForms) {
    struct Row {
        std::string win;
        std::string host;
    };
    const std::string root = tmp.Win();
    const std::string hostRoot = tmp.Host();
    // The drive goes whatever its letter, "?" included, and either slash separates. Existing parts
    // take their on-disk case, while New\File.Dat keeps the case given. At the root ".." has
    // nowhere to go and is dropped, but a relative name keeps a leading one.
    const Row rows[] = {
        {root + "\\MSG\\gb\\common.msg", hostRoot + "/MSG/GB/COMMON.MSG"},
        {root + "\\msg/Gb\\COMMON.msg", hostRoot + "/MSG/GB/COMMON.MSG"},
        {"?" + root.substr(1) + "\\MSG\\GB\\COMMON.MSG", hostRoot + "/MSG/GB/COMMON.MSG"},
        {"d" + root.substr(1) + "\\MSG", hostRoot + "/MSG"},
        {hostRoot + "/msg/gb", hostRoot + "/MSG/GB"},
        // ".." is lexical, so it may pass through a folder that does not exist.
        {root + "\\MSG\\NOPE\\..\\gb\\.\\common.msg", hostRoot + "/MSG/GB/COMMON.MSG"},
        {root + "\\msg\\New\\File.Dat", hostRoot + "/MSG/New/File.Dat"},
        {root + "\\MSG\\GB\\", hostRoot + "/MSG/GB"},
        {"C:\\..\\..", "/"},
        {"C:", "/"},
        {"rel\\a\\..\\b", "rel/b"},
        {"..\\x", "../x"},
        {"a\\..", "."},
        {"", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(rt::HostPath(row.win), row.host) << row.win;
}

TEST_F(RuntimePathsTest, FullPathNameIsAbsoluteWithItsDrive) {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // Relative names are completed from the working folder, so it is moved to a known place and
    // put back at the end.
    ASSERT_EQ(chdir(tmp.Host().c_str()), 0);
    const std::string here = tmp.Win();
    struct Row {
        std::string win;
        std::string full;
    };
    // Here the result stays in Windows form: "?:" and a missing drive become C:, a drive letter is
    // raised to upper case, and a trailing backslash goes except in the bare root "C:\".
    const Row rows[] = {
        {".\\DEMO\\GB\\USERS", here + "\\DEMO\\GB\\USERS"},
        {"DEMO/GB/../FR/USERS", here + "\\DEMO\\FR\\USERS"},
        {".", here},
        {"?:\\ORV\\X", "C:\\ORV\\X"},
        {"d:\\ORV\\.\\X\\", "D:\\ORV\\X"},
        {"\\ORV\\X", "C:\\ORV\\X"},
        {"C:\\..", "C:\\"},
        {"", ""},
    };
    for (const Row& row : rows) EXPECT_EQ(rt::FullPathName(row.win), row.full) << row.win;
    ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(RuntimePathsTest, ExistenceTestsAndMissingErrors) {
    EXPECT_TRUE(rt::PathExists(tmp.Win("msg\\gb\\Common.Msg")));
    EXPECT_TRUE(rt::IsRegularFile(tmp.Win("msg\\gb\\Common.Msg")));
    EXPECT_FALSE(rt::IsFolder(tmp.Win("msg\\gb\\Common.Msg")));
    EXPECT_TRUE(rt::IsFolder(tmp.Win("msg\\gb")));
    EXPECT_FALSE(rt::IsRegularFile(tmp.Win("msg")));

    // Only the last part is missing, so the error is about the file. In the next call the folder
    // XX is missing too, which makes it a path error.
    EXPECT_FALSE(rt::PathExists(tmp.Win("MSG\\GB\\NONE.MSG")));
    EXPECT_EQ(rt::GetLastError(), rt::ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(rt::PathExists(tmp.Win("MSG\\XX\\NONE.MSG")));
    EXPECT_EQ(rt::GetLastError(), rt::ERROR_PATH_NOT_FOUND);
}

TEST_F(RuntimePathsTest, MakeFoldersCreatesOnlyWhatIsMissing) {
    ASSERT_TRUE(rt::MakeFolders(tmp.Win("msg\\gb\\New\\Deeper")));
    EXPECT_TRUE(std::filesystem::is_directory(tmp.Host("MSG/GB/New/Deeper")));
    // The existing MSG was used in spite of the lower case. A second folder spelled msg beside it
    // would make later lookups ambiguous.
    EXPECT_FALSE(std::filesystem::exists(tmp.Host("msg")));
    EXPECT_TRUE(rt::MakeFolders(tmp.Win("MSG\\GB")));
    // A file in the way is no folder.
    EXPECT_FALSE(rt::MakeFolders(tmp.Win("MSG\\GB\\COMMON.MSG\\X")));

    EXPECT_TRUE(rt::MakeFolder(tmp.Win("One")));
    // Unlike MakeFolders, the single-level call fails when the folder exists, even under another
    // case, and makes no missing parents.
    EXPECT_FALSE(rt::MakeFolder(tmp.Win("one")));
    EXPECT_FALSE(rt::MakeFolder(tmp.Win("Two\\Three")));
    EXPECT_EQ(rt::GetLastError(), rt::ERROR_PATH_NOT_FOUND);
}

TEST(RuntimeSplitPathTest, SplitsAndMergesAsTheRuntimeDoes) {
    struct Row {
        std::string path, drive, dir, name, ext;
    };
    // The extension starts at the last dot of the last part: "c.tar.gz" splits into "c.tar" and
    // ".gz", ".ini" is all extension, and the dot in "dir.x\file" belongs to the folder. Each part
    // keeps its own separators.
    const Row rows[] = {
        {"C:\\ORV\\X.DAT", "C:", "\\ORV\\", "X", ".DAT"},
        {"a/b\\c.tar.gz", "", "a/b\\", "c.tar", ".gz"},
        {"NAME", "", "", "NAME", ""},
        {"C:NAME.EXT", "C:", "", "NAME", ".EXT"},
        {"\\DIR\\.ini", "", "\\DIR\\", "", ".ini"},
        {"dir.x\\file", "", "dir.x\\", "file", ""},
        {"?:\\A\\", "?:", "\\A\\", "", ""},
        {"", "", "", "", ""},
    };
    for (const Row& row : rows) {
        rt::PathParts parts = rt::SplitPath(row.path);
        EXPECT_EQ(parts.drive, row.drive) << row.path;
        EXPECT_EQ(parts.dir, row.dir) << row.path;
        EXPECT_EQ(parts.name, row.name) << row.path;
        EXPECT_EQ(parts.ext, row.ext) << row.path;
        // Since no separator is lost, joining the parts must give back exactly the same text.
        EXPECT_EQ(rt::MakePath(parts.drive, parts.dir, parts.name, parts.ext), row.path);
    }
    // The colon, backslash and dot are added where the parts lack them. In the next call "a/"
    // already ends in a separator and gets no second one.
    EXPECT_EQ(rt::MakePath("C", "\\ORV", "X", "DAT"), "C:\\ORV\\X.DAT");
    EXPECT_EQ(rt::MakePath("", "a/", "b", ""), "a/b");
}

TEST_F(RuntimePathsTest, ShortPathNameIsAnExistenceTest) {
    std::string path = tmp.Win("msg\\gb\\common.msg");
    char buffer[260];
    // On success the result is the length without the terminator, and the path comes back as
    // written, not in on-disk case.
    EXPECT_EQ(rt::GetShortPathNameA(path.c_str(), buffer, sizeof buffer), path.size());
    EXPECT_EQ(std::string(buffer), path);

    char small[4] = "abc";
    // With too small a buffer the result is the size needed, one more than the length for the
    // terminator, and the buffer stays untouched. A caller tells the two apart by comparing the
    // result with its buffer size.
    EXPECT_EQ(rt::GetShortPathNameA(path.c_str(), small, sizeof small), path.size() + 1);
    EXPECT_STREQ(small, "abc");

    EXPECT_EQ(rt::GetShortPathNameA(tmp.Win("MSG\\none").c_str(), buffer, sizeof buffer), 0u);
    EXPECT_EQ(rt::GetLastError(), rt::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(rt::GetShortPathNameA(tmp.Win("none\\none").c_str(), buffer, sizeof buffer), 0u);
    EXPECT_EQ(rt::GetLastError(), rt::ERROR_PATH_NOT_FOUND);
}

TEST_F(RuntimePathsTest, ProgramPathIsVirtualAndSettable) {
    std::string real = rt::ProgramPath();
    ASSERT_GE(real.size(), 3u);
    EXPECT_EQ(real.substr(0, 3), "C:\\");
    EXPECT_EQ(real.substr(real.size() - 4), ".exe");
    EXPECT_EQ(real.find('/'), std::string::npos);

    // A host path without an extension gains ".exe" in its Windows form. One that already has it
    // in any case, as ORVANE.EXE does below, is left alone.
    rt::SetProgramPath(tmp.Host("bin/orvane"));
    EXPECT_EQ(rt::ProgramPath(), tmp.Win("bin\\orvane.exe"));
    EXPECT_EQ(rt::ProgramFolder(), tmp.Win("bin"));
    EXPECT_EQ(rt::ProgramDrive(), 'C');
    rt::SetProgramPath(tmp.Host("bin/ORVANE.EXE"));
    EXPECT_EQ(rt::ProgramPath(), tmp.Win("bin\\ORVANE.EXE"));

    rt::SetProgramPath("");
    EXPECT_EQ(rt::ProgramPath(), real);
}

TEST_F(RuntimePathsTest, DriveType) {
    rt::SetProgramPath(tmp.Host("orvane"));
    EXPECT_EQ(rt::GetDriveTypeA("C:\\"), rt::DRIVE_FIXED);
    EXPECT_EQ(rt::GetDriveTypeA(nullptr), rt::DRIVE_FIXED);
    EXPECT_EQ(rt::GetDriveTypeA("D:\\"), rt::DRIVE_FIXED);
    EXPECT_EQ(rt::GetDriveTypeA("nonsense"), rt::DRIVE_NO_ROOT_DIR);
    // The override applies to C:, the program's drive here, in either letter case; D: goes on
    // reporting a fixed disk.
    rt::SetDriveTypeOverride(rt::DRIVE_CDROM);
    EXPECT_EQ(rt::GetDriveTypeA("c:\\"), rt::DRIVE_CDROM);
    EXPECT_EQ(rt::GetDriveTypeA("D:\\"), rt::DRIVE_FIXED);
}

TEST_F(RuntimePathsTest, FindFilesMatchesWithoutCase) {
    tmp.Write("a.txt", "12");
    tmp.Write("B.TXT", "");
    tmp.Write("c.dat", "");
    tmp.Write("noext", "");
    tmp.MakeDirs("sub.txt");
    auto names = [](const std::vector<rt::FoundFile>& found) {
        std::vector<std::string> list;
        for (const rt::FoundFile& file : found) list.push_back(file.name);
        return list;
    };
    std::vector<rt::FoundFile> texts = rt::FindFiles(tmp.Win("*.TXT"));
    // Results come in byte order, where capitals sort before small letters. The indexes used below
    // rely on it: 1 is a.txt with its 2 bytes, 2 is the folder.
    EXPECT_EQ(names(texts), (std::vector<std::string>{"B.TXT", "a.txt", "sub.txt"}));
    EXPECT_EQ(texts[1].size, 2u);
    EXPECT_TRUE(texts[2].isFolder);
    EXPECT_EQ(names(rt::FindFiles(tmp.Win("?.dat"))), std::vector<std::string>{"c.dat"});
    // "*.*" also matches names without a dot: the five entries made above plus MSG from the
    // fixture. The "." and ".." entries are not counted.
    EXPECT_EQ(rt::FindFiles(tmp.Win("*.*")).size(), 6u);
    EXPECT_TRUE(rt::FindFiles(tmp.Win("*.zip")).empty());
    EXPECT_EQ(rt::GetLastError(), rt::ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(rt::FindFiles(tmp.Win("none\\*.*")).empty());
    EXPECT_EQ(rt::GetLastError(), rt::ERROR_PATH_NOT_FOUND);
}

class RuntimeConfinementTest : public RuntimePathsTest {
protected:
    // Makes two roots, prog and product, with traps around them: progX shares the text prefix of
    // prog, one link in product leads outside, and another points to a file that does not exist
    // yet. The base SetUp is not called, so its MSG/GB tree is absent here.
    void SetUp() override {
        tmp.MakeDirs("prog/MSG");
        tmp.MakeDirs("product/GROUP");
        tmp.MakeDirs("progX");
        tmp.MakeDirs("outside");
        std::filesystem::create_directory_symlink(tmp.Host("outside"), tmp.Host("product/link"));
        std::filesystem::create_symlink(tmp.Host("outside/new"), tmp.Host("product/dangling"));
        rt::SetProgramPath(tmp.Host("prog/orvane"));
        rt::SetProductRoot(tmp.Win("PRODUCT"));
    }
};

TEST_F(RuntimeConfinementTest, AcceptsNamesInsideTheRoots) {
    // A root itself counts as inside, a file need not exist yet, and ".." is fine as long as the
    // resolved name stays within.
    const std::string accepted[] = {
        tmp.Win("prog\\MSG\\GB\\NEW.MSG"),
        tmp.Win("prog"),
        tmp.Win("Product\\group\\USERS"),
        tmp.Win("product\\GROUP\\..\\GROUP\\x"),
    };
    for (const std::string& path : accepted) EXPECT_TRUE(rt::IsConfined(path)) << path;
}

TEST_F(RuntimeConfinementTest, RefusesNamesThatLeave) {
    const std::string refused[] = {
        tmp.Win("prog\\MSG\\..\\..\\..\\..\\..\\..\\etc\\passwd"),
        "..\\..\\etc\\passwd",
        "C:\\etc\\passwd",
        "/etc/passwd",
        tmp.Win("progX\\file"),        // shares a prefix with the program folder
        tmp.Win("product\\link\\f"),   // a symbolic link out of the root
        tmp.Win("product\\dangling"),  // a create would follow it out
        tmp.Win("outside"),
        "",
    };
    for (const std::string& path : refused) {
        // Cleared so that the error left by the previous row cannot satisfy the check. A refused
        // name looks to the caller just like a missing file.
        rt::SetLastError(0);
        EXPECT_FALSE(rt::IsConfined(path)) << path;
        EXPECT_EQ(rt::GetLastError(), rt::ERROR_FILE_NOT_FOUND) << path;
    }
}

TEST_F(RuntimeConfinementTest, RootsCanBeAddedAndReset) {
    EXPECT_FALSE(rt::IsConfined(tmp.Win("outside\\a")));
    rt::AddAllowedRoot(tmp.Win("OUTSIDE"));
    EXPECT_TRUE(rt::IsConfined(tmp.Win("outside\\a")));
    // The link is judged by where it leads: the same name was outside before, and is allowed now
    // that its target lies under a root.
    EXPECT_TRUE(rt::IsConfined(tmp.Win("product\\link\\f")));
    rt::ResetAllowedRoots();
    EXPECT_FALSE(rt::IsConfined(tmp.Win("outside\\a")));
    // Reset drops the product root along with the added one; the program folder remains allowed.
    EXPECT_FALSE(rt::IsConfined(tmp.Win("product\\group")));
    EXPECT_TRUE(rt::IsConfined(tmp.Win("prog\\MSG")));
}

TEST_F(RuntimeConfinementTest, ProductAtTheRootOrAboveTheProgramKeepsToItsOwnFolders) {
    tmp.MakeDirs("LDE");
    tmp.MakeDirs("TRN/GB");
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // From prog, the root ".." below means the temp folder, which holds the program folder and its
    // neighbours.
    ASSERT_EQ(chdir(tmp.Host("prog").c_str()), 0);
    for (const std::string& root : {std::string("C:\\"), std::string("?:\\"), tmp.Win(""), std::string("..")}) {
        SCOPED_TRACE(root);
        // Taking any of these roots whole would open the entire disk or everything beside the
        // program. Only the listed folders directly below them are allowed.
        rt::SetProductRoot(root, {"LDE", "CTX", "TRN", ""});
        for (const char* refused : {"C:\\etc\\passwd", "..\\..\\etc\\passwd", "/etc/passwd"})
            EXPECT_FALSE(rt::IsConfined(refused)) << refused;
        EXPECT_FALSE(rt::IsConfined(tmp.Win("outside\\a")));
        EXPECT_FALSE(rt::IsConfined(tmp.Win("progX\\file")));
        EXPECT_TRUE(rt::IsConfined(tmp.Win("prog\\MSG\\GB\\COMMON.MSG")));
        // With the product at the disk root, its LDE is C:\LDE and not the one in the temp folder,
        // so these names apply only to the other two roots.
        if (root[0] != 'C' && root[0] != '?') {
            EXPECT_TRUE(rt::IsConfined(tmp.Win("LDE\\S01")));
            // CTX was never created: a listed folder is allowed by name before it exists.
            EXPECT_TRUE(rt::IsConfined(tmp.Win("CTX\\CTX001.001")));
            EXPECT_TRUE(rt::IsConfined(tmp.Win("TRN\\GB\\USERS")));
            // The ".." is resolved before the comparison, so beginning with a listed folder is not
            // enough.
            EXPECT_FALSE(rt::IsConfined(tmp.Win("LDE\\..\\outside\\a")));
        }
    }
    rt::SetProductRoot("C:\\", {"LDE"});
    EXPECT_TRUE(rt::IsConfined("C:\\LDE\\S01"));
    EXPECT_FALSE(rt::IsConfined("C:\\LDE\\..\\etc\\passwd"));
    // A product directory below the program folder, or beside it, is a root as it is.
    rt::SetProductRoot(tmp.Win("prog\\PROD"));
    EXPECT_TRUE(rt::IsConfined(tmp.Win("prog\\PROD\\anything")));
    ASSERT_EQ(chdir(previous), 0);
}

TEST_F(RuntimeConfinementTest, RelativeNamesResolveAgainstTheWorkingFolder) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(tmp.Host("prog").c_str()), 0);
    EXPECT_TRUE(rt::IsConfined("MSG\\GB\\COMMON.MSG"));
    // Resolves to the temp folder's outside, a sibling of the working folder and under neither
    // root.
    EXPECT_FALSE(rt::IsConfined("..\\outside\\x"));
    ASSERT_EQ(chdir(previous), 0);
}

}  // namespace
