#include "tools/msgc/msgc_writer.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/crypt.h"
#include "platform/runtime/byte_order.h"
#include "support/temp_folder.h"

extern char** environ;

namespace {

uint32_t Le32At(const std::string& bytes, size_t at) { return rt::LoadLe32(&bytes[at]); }

TEST(MsgcWriterTest, ParseSourceTable) {
    const struct {
        const char* name;
        std::string source;
        std::vector<std::string> texts;
    } cases[] = {
        {"blocks", "#0\nHello\n#1\nA\nB\n", {"Hello", "A\nB"}},
        {"gaps become empty messages", "#0\nx\n#3\ny", {"x", "", "", "y"}},
        {"one line break dropped", "#0\nx\n\n#1\n", {"x\n", ""}},
        {"CR LF source", "#0\r\nA\r\nB\r\n#1\r\nC\r\n", {"A\r\nB", "C"}},
        {"UTF-8 becomes cp1252", "#0\ncaf\xC3\xA9 \xE2\x82\xAC\n", {"caf\xE9 \x80"}},
        {"escaped hash line", "#0\n\\#5\n#1\n", {"#5", ""}},
        {"escaped CR survives the break before #N", "#0\n\\end\\r\n#1\nx\r\n#2\n", {"end\r", "x", ""}},
        {"escaped bytes stay as written", "#0\n\\caf\\xC3\\xA9 \xC3\xA9 \\\\n\n", {"caf\xC3\xA9 \xE9 \\n"}},
        {"a backslash inside a line is text", "#0\nMSG\\GB\n", {"MSG\\GB"}},
        {"hash lines that are no number are text", "#0\n#x\n# 1\n", {"#x\n# 1"}},
        {"blank lines before the first block", "\n\n#0\nz\n", {"z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> texts;
        std::string error;
        ASSERT_TRUE(msgc::ParseSource(c.source, texts, error)) << error;
        EXPECT_EQ(texts, c.texts);
    }
}

TEST(MsgcWriterTest, ParseSourceRefusesBadInput) {
    const std::pair<const char*, const char*> cases[] = {
        {"#1\na\n#0\nb\n", "line 3: "},
        {"#0\na\n#0\nb\n", "line 3: "},
        {"text first\n#0\nx\n", "line 1: "},
        {"#0\nok\ncaf\xE9\n", "line 3: not UTF-8"},
        {"#0\n\\bad \\q\n", "line 2: unknown escape"},
        {"#0\n\\short \\x4\n", "line 2: unknown escape"},
    };
    for (const auto& [source, error] : cases) {
        std::vector<std::string> texts;
        std::string found;
        EXPECT_FALSE(msgc::ParseSource(source, texts, found)) << source;
        EXPECT_NE(found.find(error), std::string::npos) << found;
    }
}

TEST(MsgcWriterTest, Cp1252SourceIsTakenByteForByte) {
    // Bytes that happen to be valid UTF-8 stay as they are.
    std::vector<std::string> texts;
    std::string error;
    ASSERT_TRUE(msgc::ParseSource("#0\ncaf\xE9 \xC3\xA9\n", texts, error, msgc::SourceEncoding::Cp1252)) << error;
    EXPECT_EQ(texts, std::vector<std::string>{"caf\xE9 \xC3\xA9"});
}

TEST(MsgcWriterTest, LayoutOfAWrittenCatalogue) {
    msgc::CatalogueSpec spec;
    spec.texts = {"ab", ""};
    spec.key = 1234;
    spec.headerKey = 0;
    spec.modulus = 1234;
    spec.major = 3;
    spec.minor = 2;
    spec.stamp = 0x01020304;
    const std::string bytes = msgc::BuildCatalogue(spec);
    ASSERT_EQ(bytes.size(), 24u + 12 + 7 + 5);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 3);
    EXPECT_EQ(Le32At(bytes, 0) >> 16, 24u);
    EXPECT_EQ(Le32At(bytes, 4), 0u);
    EXPECT_EQ(Le32At(bytes, 8), 0x01020304u);
    EXPECT_EQ(Le32At(bytes, 24), 36u);
    EXPECT_EQ(Le32At(bytes, 28), 43u);
    EXPECT_EQ(Le32At(bytes, 32), 48u);
    EXPECT_EQ(bytes.substr(36, 2), PrepareScrambled("ab", 1234));
    EXPECT_EQ(bytes[38], '\0');
    EXPECT_EQ(Le32At(bytes, 39), HashText("ab", 1234));
    EXPECT_EQ(Le32At(bytes, 44), 0u);

    spec.modulus = 0;
    spec.key = 0;
    spec.formats = std::vector<std::string>{"%d"};
    const std::string plain = msgc::BuildCatalogue(spec);
    EXPECT_EQ(plain.substr(36, 2), "ab");
    EXPECT_EQ(Le32At(plain, 39), 0u);
    EXPECT_EQ(Le32At(plain, 48), 0xFFFF0001u);
    EXPECT_EQ(Le32At(plain, 52), 4u);
    EXPECT_EQ(plain.substr(56), std::string("%d#\0", 4));
}

TEST(MsgcWriterTest, ParseFormatsOnePerLine) {
    EXPECT_EQ(msgc::ParseFormats("%d\r\n\n%s %d\n"), (std::vector<std::string>{"%d", "", "%s %d"}));
}

class MsgcCommandTest : public testing::Test {
protected:
    void SetUp() override {
        folder = temp.Host();
        ASSERT_FALSE(folder.empty());
    }

    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), ORV_MSGC_PATH);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, ORV_MSGC_PATH, nullptr, nullptr, argv.data(), environ) != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void Write(const std::string& name, const std::string& bytes) { temp.Write(name, bytes); }
    std::string Read(const std::string& name) { return temp.Read(name); }

    orv_test::TempFolder temp;
    std::string folder;
};

TEST_F(MsgcCommandTest, CommandWritesWhatTheLibraryBuilds) {
    Write("src.txt", "#0\nHello\n#1\nA\r\nB\n");
    Write("fmt.txt", "%d\n%s %d\n");
    ASSERT_EQ(Run({"--key", "1234", "--modulus", "1234", "--formats", folder + "/fmt.txt", folder + "/src.txt",
                   folder + "/OUT.MSG"}),
              0);
    msgc::CatalogueSpec spec;
    spec.texts = {"Hello", "A\r\nB"};
    spec.key = spec.headerKey = 1234;
    spec.modulus = 1234;
    spec.formats = std::vector<std::string>{"%d", "%s %d"};
    EXPECT_EQ(Read("OUT.MSG"), msgc::BuildCatalogue(spec));

    ASSERT_EQ(Run({"--key", "0", "--header-key", "77", "--version", "2.5", "--stamp", "99", folder + "/src.txt",
                   folder + "/PLAIN.MSG"}),
              0);
    spec.key = 0;
    spec.headerKey = 77;
    spec.modulus = NumericKey;
    spec.major = 2;
    spec.minor = 5;
    spec.stamp = 99;
    spec.formats.reset();
    EXPECT_EQ(Read("PLAIN.MSG"), msgc::BuildCatalogue(spec));
}

TEST_F(MsgcCommandTest, CommandRefusesBadArguments) {
    Write("src.txt", "#0\nx\n");
    Write("bad.txt", "#2\nx\n#1\ny\n");
    EXPECT_EQ(Run({folder + "/src.txt"}), 2);
    EXPECT_EQ(Run({"--key", "abc", folder + "/src.txt", folder + "/O.MSG"}), 2);
    EXPECT_EQ(Run({"--version", "3", folder + "/src.txt", folder + "/O.MSG"}), 2);
    EXPECT_EQ(Run({folder + "/missing.txt", folder + "/O.MSG"}), 1);
    EXPECT_EQ(Run({folder + "/bad.txt", folder + "/O.MSG"}), 1);
    EXPECT_FALSE(std::filesystem::exists(folder + "/O.MSG"));
}

}  // namespace
