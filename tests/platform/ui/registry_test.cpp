/*
 * Checks that registry lookups and FindExecutableA lead to the configured desktop opener. The
 * fixture sets that opener before each test. Tests open keys through TRegistry, read the command
 * string and cut the program out with ProgramOf. With an empty opener, the class keys and the file
 * association must both be gone.
 */
#include "platform/ui/registry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/runtime/process.h"
#include "support/temp_folder.h"

namespace ui {
namespace {

// The opener is set through free functions and so outlives a single test. TearDown must reset it,
// because some tests replace it with an empty one.
class Registry : public ::testing::Test {
protected:
    void SetUp() override { SetDesktopOpener("/bin/true"); }
    void TearDown() override { ResetDesktopOpener(); }
};

// The program of an open command as the about box takes it: between the first and the last
// double quote when the command begins with one, else the whole command.
std::string ProgramOf(const std::string& command) {
    if (command.empty() || command.front() != '"') return command;
    // For "/bin/true" in quotes followed by an argument, the last quote is at index 10, so nine
    // characters from index 1 are taken.
    return command.substr(1, command.rfind('"') - 1);
}

TEST_F(Registry, WebPagesOpenWithTheDesktopOpener) {
    TRegistry registry;
    registry.RootKey = HKEY_CLASSES_ROOT;
    ASSERT_TRUE(registry.OpenKey("\\.htm", false));
    std::string type = registry.ReadString("");
    EXPECT_EQ(type, "htmlfile");
    registry.CloseKey();
    ASSERT_TRUE(registry.OpenKey("\\" + type + "\\shell\\open\\command", false));
    std::string command = registry.ReadString("");
    EXPECT_EQ(ProgramOf(command), "/bin/true");
    // The program is passed twice, as the file to run and as its own first argument. P_WAIT makes
    // the result the exit status, which is 0 for /bin/true.
    EXPECT_EQ(rt::Spawn(rt::P_WAIT, ProgramOf(command), {ProgramOf(command), "http://example.invalid/"}), 0);
}

TEST_F(Registry, MailCommandEndsInAPlaceholderWithoutPrefix) {
    TRegistry registry;
    registry.RootKey = HKEY_CLASSES_ROOT;
    ASSERT_TRUE(registry.OpenKeyReadOnly("\\MAILTO"));
    ASSERT_TRUE(registry.OpenKey("shell\\open\\command", false));  // relative to the open key
    std::string command = registry.ReadString("");
    // Without a space, rfind gives npos, and adding 1 wraps to 0, so the whole command would be
    // compared.
    std::string lastWord = command.substr(command.rfind(' ') + 1);
    EXPECT_EQ(lastWord, "%1");
    EXPECT_EQ(ProgramOf(command), "/bin/true");
}

TEST_F(Registry, NothingElseExistsAndNothingIsCreated) {
    TRegistry registry;
    registry.RootKey = HKEY_LOCAL_MACHINE;
    EXPECT_FALSE(registry.OpenKey("SOFTWARE\\Microsoft\\Shared Tools\\MSInfo", true));
    EXPECT_FALSE(registry.KeyExists("SOFTWARE\\Microsoft\\Shared Tools\\MSInfo"));
    EXPECT_EQ(registry.ReadString("Path"), "");
    registry.RootKey = HKEY_CURRENT_USER;
    EXPECT_FALSE(registry.OpenKey("Software\\Microsoft\\MSInfo", false));

    registry.RootKey = HKEY_CLASSES_ROOT;
    // This key does exist, so the checks below cover a missing value rather than a missing key.
    ASSERT_TRUE(registry.OpenKey("\\.htm", false));
    EXPECT_FALSE(registry.ValueExists("Path"));
    EXPECT_EQ(registry.ReadString("Path"), "");

    SetDesktopOpener("");
    TRegistry bare;
    bare.RootKey = HKEY_CLASSES_ROOT;
    EXPECT_FALSE(bare.OpenKey("\\.htm", false));
    EXPECT_FALSE(bare.OpenKey("\\mailto\\shell\\open\\command", false));
}

TEST_F(Registry, FindExecutableNeedsAnExistingFileAndAnOpener) {
    orv_test::TempFolder folder;
    std::filesystem::path file = folder.Host("help.pdf");
    folder.Write("help.pdf", "%PDF");
    char result[260] = "stale";
    EXPECT_GT(FindExecutableA(file.string().c_str(), "C:\\", result), 32);
    EXPECT_STREQ(result, "/bin/true");

    // The buffer still holds /bin/true from the call above, so the empty string shows that a
    // failed lookup clears it.
    EXPECT_EQ(FindExecutableA((file.string() + ".missing").c_str(), "C:\\", result), SE_ERR_FNF);
    EXPECT_STREQ(result, "");
    SetDesktopOpener("");
    EXPECT_EQ(FindExecutableA(file.string().c_str(), "C:\\", result), SE_ERR_NOASSOC);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace ui
