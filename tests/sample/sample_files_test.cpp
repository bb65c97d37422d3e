// The sample product as the build leaves it beside the program: every file read back through
// the program's own loaders, from the program folder, as a real start would, and every name
// the data gives (script, picture, sound, clip, catalogue, inclusion, conversion, document)
// found and loadable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/scene_context_codec.h"
#include "engine/script_decoder.h"
#include "engine/script_opcodes.h"
#include "foundation/config.h"
#include "foundation/crypt.h"
#include "foundation/ini_file.h"
#include "foundation/messages.h"
#include "foundation/name_table.h"
#include "foundation/numeric_key.h"
#include "foundation/product.h"
#include "isam/isam.h"
#include "platform/media/video_clip.h"
#include "platform/media/wave_file.h"
#include "platform/runtime/byte_order.h"
#include "platform/runtime/paths.h"
#include "platform/ui/graphics.h"
#include "platform/ui/screen.h"
#include "records/io_isam.h"
#include "records/record_access.h"
#include "records/training_records.h"
#include "support/product_copy.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace script;

// Checks a built data set for agreement between its files, without starting the program's forms. A
// fixture gives each test its own copy of the product, makes it the working directory and clears
// the shared configuration. Static helpers then load catalogues, decode scripts and test pictures
// and documents. The tests take a name or number out of one file, such as a catalogue entry, a
// script instruction or a user record, and follow it to the file or entry it points to. Many loops
// run once per language, since catalogues and user data exist in a separate folder for each.
const char* const Languages[] = {"GB", "FR"};
const char* const Units[] = {"SI", "US"};
const char* const Steps[] = {"STEP01", "STEP02"};
// Both step catalogues must hold this many groups of four entries, and the half-finished run's
// record and score file must give the same number.
constexpr unsigned QuestionsPerStep = 6;

// What a user record must hold once read back. The first two fields form the key of the lookup and
// the rest are compared with the record found.
struct SampleUser {
    int32_t group;
    int32_t user;
    const char* name;
    // Compared only after scrambling, because the record doesn't hold the clear text.
    const char* password;  // in clear; empty for none
    int16_t options;
    // The half-finished run of user 3 in group 1 goes with 1 here; the others have 0 or -1.
    int32_t runState;
};
const SampleUser Users[] = {
    {1, 1, "ALICE", "", 1, 0},   {1, 2, "BRUNO", "VALVE", 0, 0}, {1, 3, "JEAN DUPONT", "", 0, 1},
    {2, 1, "CLAIRE", "", 0, -1}, {2, 2, "DAVID", "", 1, -1},
};

// A file that can't be opened gives an empty vector, not an error, so callers test for emptiness,
// size or leading bytes.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits at each line feed and keeps empty lines, so n line feeds give n + 1 lines: "a\nb" gives
// two, "a\n" gives "a" and an empty one. Empty text gives one empty line, which is why callers may
// use front() without a test.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1)
        lines.push_back(text.substr(from, lf - from));
    lines.push_back(text.substr(from));
    return lines;
}

// Runs every test from a fresh copy of the built sample with the program placed there, so
// relative names resolve as they do when the program starts.
class SampleProduct : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be taken before the directory changes below, or TearDown would have nowhere to
        // return to.
        previous_ = fs::current_path();
        orv_test::CopyBuiltProduct(ORV_SAMPLE_DIR, sample_.Host());
        fs::current_path(sample_.Host());
        // Set together with the working directory, so names resolved from the program path and
        // plain relative names both lead into the copy.
        rt::SetProgramPath(sample_.Host("orvane"));
        AppConfig.Clear();
    }
    void TearDown() override {
        // Configuration and program path are global to the process, so both are reset to keep one
        // test's settings out of the next.
        AppConfig.Clear();
        rt::SetProgramPath("");
        // Runs before the fixture's members are destroyed, so the process has already left the
        // copy's folder when sample_ goes.
        fs::current_path(previous_);
    }

    // A catalogue loaded as its owners load it: the numeric key as check-sum modulus.
    static std::unique_ptr<TMessages> Load(const std::string& path) {
        auto catalogue = std::make_unique<TMessages>(std::string_view(), 0u);
        // An EXPECT, because ASSERT can't be used in a function that returns a value. After a
        // failed load the caller still gets a catalogue object, never null.
        EXPECT_TRUE(catalogue->Load(path, 0)) << path;
        catalogue->Modulus = static_cast<uint32_t>(NumericKey);
        return catalogue;
    }
    // Builds the path with backslashes, the form the program's own names take; the loader has to
    // resolve it. GB and COMMON give MSG\GB\COMMON.MSG.
    static std::unique_ptr<TMessages> Load(const std::string& language, const std::string& name) {
        return Load("MSG\\" + language + "\\" + name + ".MSG");
    }
    static std::vector<std::string> CataloguesOf(const std::string& language, const std::string& extension) {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator("MSG/" + language))
            if (entry.path().extension() == extension) names.push_back(entry.path().stem().string());
        // Directory iteration has no set order; sorting lets the lists of two languages be
        // compared directly.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Every instruction of a compiled script; fails the test on a bad one.
    static std::vector<DecodedInstruction> Decode(const fs::path& path) {
        const std::vector<uint8_t> bytes = ReadBytes(path);
        std::vector<DecodedInstruction> instructions;
        EXPECT_FALSE(bytes.empty()) << path;
        // Walks the script from offset 0, each instruction's length giving the start of the next.
        // The End status stops the walk and isn't added to the result. Any other status than Ok is
        // reported with its offset and also stops it, since the next start could no longer be
        // relied on.
        for (uint32_t offset = 0;;) {
            DecodedInstruction instruction = DecodeInstruction(bytes, offset, FrameView());
            if (instruction.Status == DecodeStatus::End) break;
            EXPECT_EQ(instruction.Status, DecodeStatus::Ok) << path << " at " << offset;
            if (instruction.Status != DecodeStatus::Ok) break;
            offset += instruction.Length;
            instructions.push_back(std::move(instruction));
        }
        return instructions;
    }
    static void ExpectPicture(const std::string& name) {
        ui::TBitmap bitmap;
        EXPECT_TRUE(bitmap.LoadFromFile("BMP\\" + name + ".BMP")) << name;
    }
    static void ExpectDocument(const fs::path& path) {
        const std::vector<uint8_t> bytes = ReadBytes(path);
        // Takes at most five bytes, so a missing or shorter file gives a shorter head that fails
        // the comparison instead of a read past the end.
        const std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 5));
        EXPECT_EQ(head, "%PDF-") << path;
    }

    orv_test::TempFolder sample_;
    fs::path previous_;
};

TEST_F(SampleProduct, IniFileAndProductTableServeBothLanguages) {
    ASSERT_EQ(LoadIniFile(), 0);
    EXPECT_STREQ(AppConfig.Get(CfgLanguage), "GB");
    EXPECT_STREQ(AppConfig.Get(CfgIpServ), "127.0.0.1");
    EXPECT_STREQ(AppConfig.Get(CfgStart), "1");
    EXPECT_STREQ(AppConfig.Get(CfgRandom), "1-2");
    EXPECT_STREQ(AppConfig.Get(CfgEvaluate), "0");
    for (const char* language : Languages) {
        SCOPED_TRACE(language);
        // Must come before Load, which finds the product's data through the configured language. A
        // new Product each time keeps the first language's values from satisfying the second
        // check.
        AppConfig.Set(CfgLanguage, language);
        Product product;
        ASSERT_EQ(product.Load(), 1);
        EXPECT_STREQ(product.CodeText(), "DEMO.1");
        EXPECT_STREQ(product.DirectoryText(), ".");
        EXPECT_NE(*product.NameText(), '\0');
        EXPECT_TRUE(fs::exists(std::string(product.DirectoryText()) + "/FLUID.DAT"));
        // Help > Topics opens the document named after the program.
        ExpectDocument("MSG/" + std::string(language) + "/orvane.PDF");
    }
    EXPECT_TRUE(fs::is_directory("CTX"));
    // A language the sample doesn't have: Load must report 0 instead of falling back to another.
    AppConfig.Set(CfgLanguage, "DE");
    Product none;
    EXPECT_EQ(none.Load(), 0);
}

TEST_F(SampleProduct, CataloguesLoadWithTheNumericKeyAndMatchAcrossLanguages) {
    // The English list drives the loop below, which is enough only because the French list is
    // first shown to be identical.
    const std::vector<std::string> names = CataloguesOf("GB", ".MSG");
    EXPECT_EQ(names, CataloguesOf("FR", ".MSG"));
    EXPECT_EQ(CataloguesOf("GB", ".CNV"), CataloguesOf("FR", ".CNV"));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::unique_ptr<TMessages> english = Load("GB", name);
        std::unique_ptr<TMessages> french = Load("FR", name);
        EXPECT_EQ(english->Key, static_cast<uint32_t>(NumericKey));
        EXPECT_GT(english->Count, 0u);
        EXPECT_EQ(english->CountCorrupt(), 0);
        EXPECT_EQ(french->CountCorrupt(), 0);
        // Every text one language shows, the other shows too.
        ASSERT_EQ(english->Count, french->Count);
        // Compares only whether each pair is empty, as the wording differs by language. The equal
        // counts asserted above keep the index valid in both catalogues.
        for (unsigned n = 0; n < english->Count; ++n)
            EXPECT_EQ(std::string(english->GetRaw(n)).empty(), std::string(french->GetRaw(n)).empty()) << n;
    }
    // Every number the program may show exists: the main window's table of 116 formats, then
    // the messages of a user at work elsewhere and of the record server, up to 204.
    EXPECT_EQ(Load("GB", "COMMON")->Count, 205u);
    EXPECT_STREQ(Load("GB", "COMMON")->GetRaw(1), "Orvane training");
    EXPECT_STREQ(Load("FR", "COMMON")->GetRaw(0), "Fran\xE7"
                                                  "ais (FR)");
    // One click on a name logs in.
    EXPECT_STREQ(Load("GB", "COMMON")->GetRaw(14), "Click your name to begin the training.");
    // The sound catalogue lies directly under MSG and is shared by the languages. Its modulus is
    // set before the corruption count, as for the other catalogues.
    auto sounds = std::make_unique<TMessages>(std::string_view(), 0u);
    ASSERT_TRUE(sounds->Load("MSG\\SND.MSG", 0));
    sounds->Modulus = static_cast<uint32_t>(NumericKey);
    EXPECT_EQ(sounds->CountCorrupt(), 0);
    for (unsigned n : {3u, 4u, 5u, 6u, 10u, 13u, 15u, 16u, 18u}) {
        media::WaveSound wave;
        EXPECT_TRUE(media::LoadWaveFile("SND/" + std::string(sounds->GetRaw(n)) + ".WAV", wave)) << "sound " << n;
    }
}

TEST_F(SampleProduct, InclusionsAndConversionsNameExistingMessages) {
    // "%@[NAME n]" and "%#[NAME n]" in any message of any catalogue.
    const std::regex reference("%([@#])\\[([A-Za-z0-9_]+) (-?[0-9]+)\\]");
    int inclusions = 0;
    int conversions = 0;
    for (const char* language : Languages) {
        for (const std::string& name : CataloguesOf(language, ".MSG")) {
            std::unique_ptr<TMessages> catalogue = Load(language, name);
            for (unsigned n = 0; n < catalogue->Count; ++n) {
                // The iterator below points into this string, so it must be a named copy that
                // outlives the loop.
                const std::string text = catalogue->GetRaw(n);
                for (std::sregex_iterator it(text.begin(), text.end(), reference), end; it != end; ++it) {
                    const bool conversion = (*it)[1] == "#";
                    const std::string target =
                        "MSG\\" + std::string(language) + "\\" + (*it)[2].str() + (conversion ? ".CNV" : ".MSG");
                    SCOPED_TRACE(name + " #" + std::to_string(n) + " -> " + target);
                    std::unique_ptr<TMessages> other = Load(target);
                    // The pattern admits a minus sign. The cast turns -1 into 4294967295, so the
                    // single upper bound below rejects negative numbers as well.
                    const unsigned number = static_cast<unsigned>(std::stoi((*it)[3].str()));
                    ASSERT_LT(number, other->Count);
                    EXPECT_EQ(other->CountCorrupt(), 0);
                    // A conversion has one line per unit system; an inclusion has a text.
                    if (conversion) {
                        EXPECT_EQ(Lines(other->GetRaw(number)).size(), 2u);
                    } else {
                        EXPECT_FALSE(std::string(other->GetRaw(number)).empty());
                    }
                    ++(conversion ? conversions : inclusions);
                }
            }
        }
    }
    // Without these two counts the test would pass even if the pattern matched nothing.
    EXPECT_GT(inclusions, 0);
    EXPECT_GT(conversions, 0);
}

TEST_F(SampleProduct, CommonStampPassesTheTimeStampGate) {
    for (const char* language : Languages) {
        const std::time_t stamp = static_cast<std::time_t>(Load(language, "COMMON")->Stamp);
        std::tm local{};
        ASSERT_NE(localtime_r(&stamp, &local), nullptr);
        // One match, year or month, is enough. tm_year counts from 1900 and tm_mon from 0, hence
        // the additions: 100 and 0 mean January 2000. The stamp is read in local time, so the
        // machine's time zone can matter near a month's edge.
        EXPECT_TRUE(local.tm_year + 1900 == StampYear || local.tm_mon + 1 == StampMonth) << language;
    }
}

TEST_F(SampleProduct, EveryQuestionHasAValidContextLineItsScriptAndItsDocument) {
    for (const char* language : Languages) {
        for (const char* stepName : Steps) {
            SCOPED_TRACE(std::string(language) + " " + stepName);
            std::unique_ptr<TMessages> step = Load(language, stepName);
            // Each question takes four entries in a row. The division drops a remainder, so 24 to
            // 27 entries all count as six questions.
            ASSERT_EQ(step->Count / 4, QuestionsPerStep);
            for (unsigned q = 0; q < QuestionsPerStep; ++q) {
                // The context line is the last of a question's four entries: for q = 2 it is entry
                // 11, after the answers in 9 and the explanations in 10.
                const std::string line = step->GetRaw(4 * q + 3);
                unsigned long high = 0, low = 0;
                int right = 0, points = 0, history = 0, page = 0;
                char script[64] = {};
                char document[64] = {};
                // Eight values must be read, for example from "K[2100:200] BR2 PT10 LDE- F0
                // P1:[-]". The key halves are hexadecimal. The widths 20 and 23 keep both names
                // inside their 64-byte arrays. The bracketed name needs at least one character, so
                // a question without a document writes "-".
                const int read = std::sscanf(line.c_str(), "K[%lX:%lX] BR%d PT%d LDE%20s F%d P%d:[%23[^]]", &high, &low,
                                             &right, &points, script, &history, &page, document);
                ASSERT_EQ(read, 8) << line;
                EXPECT_EQ(high, 0x2100u);
                EXPECT_EQ(low, 0x200u);
                EXPECT_TRUE(std::string(script) == "-" || fs::exists(std::string("LDE/") + script)) << script;
                if (std::string(document) != "-") {
                    // The document must exist for both unit systems, since the user's unit setting
                    // can differ.
                    for (const char* unit : Units)
                        ExpectDocument("MSG/" + std::string(language) + "/COMMON/" + unit + "/" + document + ".PDF");
                }
                // A multiple-choice question's right answer is one of its shown buttons; an
                // information page has none; a scene question's answer comes from its scene.
                const std::vector<std::string> answers = Lines(step->GetRaw(4 * q + 1));
                // Text on the first line marks a scene question. Otherwise that line is empty and
                // the buttons follow it: "\nLow\nRight\nHigh" splits into four lines, so three
                // buttons are shown. At most six are counted.
                const bool scene = !answers.front().empty();
                const int shown = std::min<int>(6, static_cast<int>(answers.size()) - 1);
                if (!scene) {
                    // With three buttons the right answer must lie in 1 to 3; with none it must be
                    // 0.
                    EXPECT_TRUE(shown == 0 ? right == 0 : right >= 1 && right <= shown) << line;
                }
                // Explanations: the position, then one per answer.
                const std::string explanations = step->GetRaw(4 * q + 2);
                if (!scene && shown > 0) {
                    size_t separators = 0;
                    // The text before the first separator is the position, so three buttons need
                    // three separators and four parts. Moving on by one keeps find from returning
                    // the same place again.
                    for (size_t at = 0; (at = explanations.find("\n## ", at)) != std::string::npos; ++at) ++separators;
                    EXPECT_EQ(separators, static_cast<size_t>(shown)) << line;
                }
            }
        }
    }
}

TEST_F(SampleProduct, ScriptsNameExistingPicturesSoundsClipsAndObjectCatalogues) {
    std::set<int> opcodes;
    int scripts = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("LDE")) {
        SCOPED_TRACE(entry.path().string());
        for (const DecodedInstruction& in : Decode(entry.path())) {
            opcodes.insert(in.Opcode);
            // Keywords are entered in the opcode set above, but their text isn't checked as a file
            // name.
            if (in.IsKeyword) continue;
            if (in.Opcode == OpBmp || in.Opcode == OpLoad || in.Opcode == OpLoadAt) ExpectPicture(in.Text);
            if (in.Opcode == OpPlay) {
                media::WaveSound wave;
                EXPECT_TRUE(media::LoadWaveFile("SND/" + in.Text + ".WAV", wave)) << in.Text;
            }
            if (in.Opcode == OpAvi || in.Opcode == OpAviPlayer) {
                media::VideoClip clip;
                // Asserted, because sound and frame count mean something only for an open clip.
                ASSERT_TRUE(clip.Open("AVI/" + in.Text + ".AVI")) << in.Text;
                EXPECT_TRUE(clip.HasSound()) << in.Text;
                EXPECT_GT(clip.FrameCount(), 1);
            }
            if (in.Opcode == OpSetCursor) {
                EXPECT_NE(ui::LoadCursorA(nullptr, in.Text.c_str()), nullptr) << in.Text;
            }
            if (in.Opcode == OpTag) {
                for (const char* language : Languages) {
                    // The tag's text names a catalogue that each language must have: entry 1 holds
                    // the menu lines, entry 2 the reactions.
                    std::unique_ptr<TMessages> object = Load(language, in.Text);
                    // Entries after the heading line pair up with the reaction lines after the
                    // first; each reaction is an answer ("#n"), nothing ("-") or a script.
                    const std::vector<std::string> entries = Lines(object->GetRaw(1));
                    const std::vector<std::string> reactions = Lines(object->GetRaw(2));
                    EXPECT_EQ(entries.size(), reactions.size());
                    for (const std::string& reaction : reactions) {
                        char name[32] = {};
                        int tps = 0;
                        char mtx[32] = {};
                        // All three fields must be present on every line, the first included, as
                        // in "LDE#1 TPS0 MTX-". The width 31 leaves room for the terminator in the
                        // 32-byte arrays.
                        ASSERT_EQ(std::sscanf(reaction.c_str(), "LDE%31s TPS%d MTX%31s", name, &tps, mtx), 3)
                            << reaction;
                        EXPECT_TRUE(name[0] == '#' || std::string(name) == "-" ||
                                    fs::exists(std::string("LDE/") + name));
                    }
                    EXPECT_FALSE(std::string(object->GetRaw(3)).empty());
                }
            }
        }
        ++scripts;
    }
    // An exact count: adding or removing a file in LDE means changing it here.
    EXPECT_EQ(scripts, 8);
    // A numeric display, a gauge, a moving object with a pop-up menu, a sound and a clip.
    for (int opcode :
         std::initializer_list<int>{OpMetrixLin, OpGaugeH, OpGaugeTrackBar, OpMoveTo, OpTag, OpPlay, OpAviPlayer})
        EXPECT_EQ(opcodes.count(opcode), 1u) << opcode;
}

TEST_F(SampleProduct, PicturesMasksAndTheDigitSetLoad) {
    // Goes down into MASK as well and tries every regular file, so anything but a loadable bitmap
    // under BMP fails the test.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator("BMP")) {
        if (!entry.is_regular_file()) continue;
        ui::TBitmap bitmap;
        EXPECT_TRUE(bitmap.LoadFromFile(entry.path().string())) << entry.path();
    }
    // The product picture fills the scene area at the sample's resolution.
    ui::TBitmap product;
    ASSERT_TRUE(product.LoadFromFile("BMP\\" + std::string(Load("GB", "COMMON")->GetRaw(2)) + ".BMP"));
    EXPECT_EQ(product.Width(), 708);
    EXPECT_EQ(product.Height(), 689);
    // The last, empty entry stands for the picture named plain DIG.
    for (const char* digit : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "#", "-", ""})
        ExpectPicture(std::string("DIG") + digit);
    for (const char* name : {"LOGO", "NEEDLE", "VALVE", "SPEAKER", "BOTTLE"})
        EXPECT_TRUE(fs::exists(std::string("BMP/MASK/") + name + ".BMP"));
}

TEST_F(SampleProduct, GroupAndUserFilesHoldTheUsersAndTheirSettings) {
    for (const char* language : Languages) {
        SCOPED_TRACE(language);
        const std::string folder = "DEMO/" + std::string(language);
        ioIsam groups;
        ioIsam users;
        ASSERT_GE(groups.Open(folder + "/GROUP", ISM_INPUT, static_cast<int>(GroupRecordSize)), 0);
        ASSERT_GE(users.Open(folder + "/USERS", ISM_INPUT, static_cast<int>(UserRecordSize)), 0);
        for (const SampleUser& expected : Users) {
            SCOPED_TRACE(expected.name);
            // The record serves as both key and result: the key fields are filled in first, and
            // the read completes the rest.
            GroupRecord group{};
            group.GroupId = expected.group;
            EXPECT_TRUE(ReadGroupRecord(groups, group));
            EXPECT_EQ(group.NameText(), expected.group == 1 ? "DAY SHIFT" : "NIGHT SHIFT");
            UserRecord user{};
            user.GroupId = expected.group;
            user.UserId = expected.user;
            ASSERT_TRUE(ReadUserRecord(users, user));
            EXPECT_EQ(user.NameText(), expected.name);
            EXPECT_EQ(user.OptionsAllowed, expected.options);
            EXPECT_EQ(user.RunState, expected.runState);
            // Scrambles the expected clear text with the same key and compares the results. A user
            // without a password must have an empty field, not a scrambled empty one.
            EXPECT_EQ(user.PasswordText(),
                      *expected.password == '\0' ? "" : PrepareScrambled(expected.password, NumericKey));
        }
        groups.Close();
        users.Close();
        // The night shift confirms names and counts four questions a step; DAVID uses imperial units.
        for (const auto& [file, key, value] :
             {std::tuple{"INI.002", CfgCheckId, "1"}, std::tuple{"INI.002", CfgEvaluate, "4"},
              std::tuple{"INI002.002", CfgUnit, "US"}}) {
            // Cleared for each file, so the value checked can only come from that file and not
            // from the one before.
            AppConfig.Clear();
            std::ifstream in(folder + "/" + file);
            ASSERT_TRUE(in) << file;
            for (std::string line; std::getline(in, line);)
                if (!line.empty()) AppConfig.ParseLine(line.c_str());
            EXPECT_STREQ(AppConfig.Get(key), value) << file;
        }
    }
}

TEST_F(SampleProduct, TheRunLeftHalfDoneHasItsScoreHistoryAndScene) {
    UserRecord jean = BlankUserRecord();
    ioIsam users;
    ASSERT_GE(users.Open("DEMO/GB/USERS", ISM_INPUT, static_cast<int>(UserRecordSize)), 0);
    // Group 1, user 3 is JEAN DUPONT, and the same pair names the files below: user 003, then
    // group 001.
    jean.GroupId = 1;
    jean.UserId = 3;
    ASSERT_TRUE(ReadUserRecord(users, jean));
    users.Close();
    EXPECT_EQ(jean.Step, 1);
    EXPECT_EQ(jean.FirstStep, 1);
    EXPECT_EQ(jean.Question, 3);
    EXPECT_EQ(jean.QuestionTotal, static_cast<int32_t>(QuestionsPerStep));

    for (const char* language : Languages) {
        const std::string folder = "DEMO/" + std::string(language);
        const std::vector<uint8_t> score = ReadBytes(folder + "/SCO003.001");
        const size_t n = static_cast<size_t>(jean.QuestionTotal);
        // A header of four 32-bit values, then six 32-bit values for each question: 16 + 24 * 6 =
        // 160 bytes.
        ASSERT_EQ(score.size(), 16 + 24 * n);
        EXPECT_EQ(rt::LoadLe32(&score[0]), QuestionsPerStep);
        int32_t points = 0;
        // Negative entries count as zero: -1, 10, 20, -1, -1, -1 gives 30, while a plain sum would
        // give 26 and miss the stored score.
        for (size_t q = 0; q < n; ++q) points += std::max(0, static_cast<int32_t>(rt::LoadLe32(&score[16 + 4 * q])));
        EXPECT_EQ(points, jean.Score);
        std::ifstream history(folder + "/HST003.001");
        std::string first;
        ASSERT_TRUE(std::getline(history, first));
        EXPECT_EQ(first, "#F2 E1 Q2 2:2 N3 ");
    }
    // The scene lies outside the language folders, so it is read once, after the loop.
    const std::vector<uint8_t> scene = ReadBytes("CTX/CTX003.001");
    ASSERT_FALSE(scene.empty());
    // An empty file would pass this division test, hence the separate check before it.
    ASSERT_EQ(scene.size() % ContextRecordSize, 0u);
    for (size_t at = 0; at < scene.size(); at += ContextRecordSize) {
        Data record = DecodeContextRecord(ConstContextRecordBytes(scene.data() + at, ContextRecordSize));
        // The record must pass this check before its picture name is used to open a file.
        ASSERT_TRUE(SanitizeContextRecord(record));
        ui::TBitmap bitmap;
        EXPECT_TRUE(bitmap.LoadFromFile(record.BitmapName)) << record.BitmapName;
    }
}

}  // namespace
