// The sample product as the build leaves it beside the program: read back through the
// program's own loaders, from the program folder, as a real start would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/script_decoder.h"
#include "foundation/config.h"
#include "foundation/ini_file.h"
#include "foundation/messages.h"
#include "foundation/numeric_key.h"
#include "foundation/product.h"
#include "isam/isam.h"
#include "platform/runtime/paths.h"
#include "platform/ui/graphics.h"
#include "platform/ui/screen.h"
#include "records/io_isam.h"
#include "records/record_access.h"
#include "records/training_records.h"

namespace {

namespace fs = std::filesystem;

const char* const Languages[] = {"GB", "FR"};
const char* const Catalogues[] = {"COMMON", "ABOUT", "VTE", "MSGBOX", "PASSWD", "VALVE", "STEP01"};

struct SampleUser {
    int32_t group;
    int32_t user;
    const char* name;
};
const SampleUser Users[] = {{1, 1, "ALICE"}, {1, 2, "BRUNO"}, {2, 1, "CLAIRE"}};

std::string CataloguePath(const std::string& language, const std::string& name) {
    return "MSG\\" + language + "\\" + name + ".MSG";
}

// Runs every test from the program folder with the program placed there, so relative names
// resolve as they do when the program starts.
class SampleProduct : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(ORV_SAMPLE_DIR);
        rt::SetProgramPath(std::string(ORV_SAMPLE_DIR) + "/orvane");
        AppConfig.Clear();
    }
    void TearDown() override {
        AppConfig.Clear();
        rt::SetProgramPath("");
        fs::current_path(previous_);
    }

    // A catalogue loaded as its owners load it: the numeric key as check-sum modulus.
    static std::unique_ptr<TMessages> Load(const std::string& language, const std::string& name) {
        auto catalogue = std::make_unique<TMessages>(std::string_view(), 0u);
        EXPECT_TRUE(catalogue->Load(CataloguePath(language, name), 0)) << language << "/" << name;
        catalogue->Modulus = static_cast<uint32_t>(NumericKey);
        return catalogue;
    }

    fs::path previous_;
};

TEST_F(SampleProduct, IniFileAndProductTableServeBothLanguages) {
    ASSERT_EQ(LoadIniFile(), 0);
    EXPECT_STREQ(AppConfig.Get(CFG_LANGUAGE), "GB");
    EXPECT_STREQ(AppConfig.Get(CFG_IPSERV), "127.0.0.1");
    for (const char* language : Languages) {
        SCOPED_TRACE(language);
        AppConfig.Set(CFG_LANGUAGE, language);
        Product product;
        ASSERT_EQ(product.Load(), 1);
        EXPECT_STREQ(product.CodeText(), "DEMO.1");
        EXPECT_STREQ(product.DirectoryText(), ".");
        EXPECT_NE(*product.NameText(), '\0');
        EXPECT_TRUE(fs::exists(std::string(product.DirectoryText()) + "/FLUID.DAT"));
    }
    EXPECT_TRUE(fs::is_directory("CTX"));
    AppConfig.Set(CFG_LANGUAGE, "DE");
    Product none;
    EXPECT_EQ(none.Load(), 0);
}

TEST_F(SampleProduct, CataloguesLoadWithTheNumericKeyAndMatchAcrossLanguages) {
    for (const char* name : Catalogues) {
        SCOPED_TRACE(name);
        std::unique_ptr<TMessages> english = Load("GB", name);
        std::unique_ptr<TMessages> french = Load("FR", name);
        EXPECT_EQ(english->Key, static_cast<uint32_t>(NumericKey));
        EXPECT_GT(english->Count, 0u);
        EXPECT_EQ(english->CountCorrupt(), 0);
        EXPECT_EQ(french->CountCorrupt(), 0);
        // Every text one language shows, the other shows too.
        ASSERT_EQ(english->Count, french->Count);
        for (unsigned n = 0; n < english->Count; ++n) {
            const std::string text = english->GetRaw(n);
            EXPECT_EQ(text.empty(), std::string(french->GetRaw(n)).empty()) << "message " << n;
        }
    }
    // Every number the program may show exists: the main window's table of 116 formats, then
    // the messages of a user at work elsewhere and of the record server, up to 204.
    EXPECT_EQ(Load("GB", "COMMON")->Count, 205u);
    // Texts read back as written (cp1252), and message 0 names the language's folder as the
    // language menu and the options dialog look for it.
    EXPECT_STREQ(Load("GB", "COMMON")->GetRaw(1), "Orvane training");
    EXPECT_STREQ(Load("FR", "COMMON")->GetRaw(0), "Fran\xE7" "ais (FR)");
    EXPECT_NE(std::string(Load("GB", "COMMON")->GetRaw(0)).find("(GB)"), std::string::npos);
    auto sounds = std::make_unique<TMessages>(std::string_view(), 0u);
    ASSERT_TRUE(sounds->Load("MSG\\SND.MSG", 0));
    sounds->Modulus = static_cast<uint32_t>(NumericKey);
    EXPECT_EQ(sounds->CountCorrupt(), 0);
    for (unsigned n : {3u, 4u, 5u, 6u, 10u, 13u, 15u, 16u, 18u})
        EXPECT_TRUE(fs::exists("SND/" + std::string(sounds->GetRaw(n)) + ".WAV")) << "sound " << n;
}

TEST_F(SampleProduct, CommonStampPassesTheTimeStampGate) {
    for (const char* language : Languages) {
        const std::time_t stamp = static_cast<std::time_t>(Load(language, "COMMON")->Stamp);
        std::tm local{};
        ASSERT_NE(localtime_r(&stamp, &local), nullptr);
        EXPECT_TRUE(local.tm_year + 1900 == StampYear || local.tm_mon + 1 == StampMonth) << language;
    }
}

TEST_F(SampleProduct, EveryQuestionHasAValidContextLineAndItsScript) {
    for (const char* language : Languages) {
        SCOPED_TRACE(language);
        std::unique_ptr<TMessages> step = Load(language, "STEP01");
        const unsigned questions = step->Count / 4;
        EXPECT_EQ(questions, 5u);
        for (unsigned q = 0; q < questions; ++q) {
            const std::string line = step->GetRaw(4 * q + 3);
            unsigned long high = 0, low = 0;
            int right = 0, points = 0, history = 0, page = 0;
            char script[64] = {};
            char document[64] = {};
            const int read = std::sscanf(line.c_str(), "K[%lX:%lX] BR%d PT%d LDE%20s F%d P%d:[%23[^]]", &high, &low,
                                         &right, &points, script, &history, &page, document);
            ASSERT_EQ(read, 8) << line;
            EXPECT_EQ(high, 0x2100u);
            EXPECT_EQ(low, 0x200u);
            EXPECT_TRUE(std::string(script) == "-" || fs::exists(std::string("LDE/") + script)) << script;
            // A multiple-choice question's right answer is one of its shown buttons; an
            // information page has none; a scene question's answer comes from its scene.
            const std::string answers = step->GetRaw(4 * q + 1);
            const bool scene = !answers.empty() && answers.front() != '\n';
            const long shown = std::min<long>(6, std::count(answers.begin(), answers.end(), '\n'));
            if (!scene) {
                EXPECT_TRUE(shown == 0 ? right == 0 : right >= 1 && right <= shown) << line;
            }
        }
    }
}

TEST_F(SampleProduct, SceneObjectMenuLeadsToTheSceneQuestionsAnswers) {
    for (const char* language : Languages) {
        SCOPED_TRACE(language);
        std::unique_ptr<TMessages> valve = Load(language, "VALVE");
        // Menu entries (after the heading line) and reaction lines (after the hint's line)
        // pair up; the right answer of the valve question is among the reactions.
        const std::string entries = valve->GetRaw(1);
        const std::string reactions = valve->GetRaw(2);
        EXPECT_EQ(std::count(entries.begin(), entries.end(), '\n'), std::count(reactions.begin(), reactions.end(), '\n'));
        EXPECT_NE(reactions.find("LDE#1 "), std::string::npos);
        EXPECT_NE(std::string(valve->GetRaw(0)).find(':'), std::string::npos);
    }
}

TEST_F(SampleProduct, GroupAndUserFilesHoldTheUsers) {
    for (const char* language : Languages) {
        SCOPED_TRACE(language);
        const std::string folder = std::string(ORV_SAMPLE_DIR) + "/DEMO/" + language;
        ioIsam groups;
        ioIsam users;
        ASSERT_GE(groups.Open(folder + "/GROUP", ISM_INPUT, static_cast<int>(GroupRecordSize)), 0);
        ASSERT_GE(users.Open(folder + "/USERS", ISM_INPUT, static_cast<int>(UserRecordSize)), 0);
        for (const SampleUser& expected : Users) {
            GroupRecord group{};
            group.GroupId = expected.group;
            EXPECT_TRUE(ReadGroupRecord(groups, group)) << expected.group;
            EXPECT_FALSE(group.NameText().empty());
            UserRecord user{};
            user.GroupId = expected.group;
            user.UserId = expected.user;
            ASSERT_TRUE(ReadUserRecord(users, user)) << expected.name;
            EXPECT_EQ(user.NameText(), expected.name);
        }
        groups.Close();
        users.Close();
    }
}

TEST_F(SampleProduct, PicturesCursorsAndScriptsLoad) {
    int pictures = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator("BMP")) {
        if (!entry.is_regular_file()) continue;
        ui::TBitmap bitmap;
        EXPECT_TRUE(bitmap.LoadFromFile(entry.path().string())) << entry.path();
        ++pictures;
    }
    EXPECT_GT(pictures, 0);
    // Every object picture with a see-through background comes with its mask.
    for (const char* name : {"NEEDLE", "VALVE"}) EXPECT_TRUE(fs::exists(std::string("BMP/MASK/") + name + ".BMP"));
    EXPECT_NE(ui::LoadCursorA(nullptr, "curs01"), nullptr);

    int scripts = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("LDE")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(bytes.empty()) << entry.path();
        uint32_t offset = 0;
        for (;;) {
            const DecodedInstruction instruction = DecodeInstruction(bytes, offset, FrameView());
            if (instruction.Status == DecodeStatus::End) break;
            ASSERT_EQ(instruction.Status, DecodeStatus::Ok) << entry.path() << " at " << offset;
            offset += instruction.Length;
        }
        ++scripts;
    }
    EXPECT_EQ(scripts, 4);
}

}  // namespace
