/*
 * Checks the two option scanners, GetOptWords over a split word list and GetOpt over an argc/argv
 * pair, by comparing whole scans with expected letter lists. ScanAll calls a scanner until it
 * returns -1 and Describe turns each step into text, so a case table reads as input and outcome.
 * Both scanners keep their position between calls and report values through the globals WordOptArg
 * and OptArg. For that reason each test calls ResetOptionScans before its first scan; otherwise it
 * would start where the previous one stopped.
 */
#include "foundation/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/string_helpers.h"
#include "foundation/tarray.h"

namespace {

// A colon after a letter means the option takes a value: here r and x do, and the other letters
// stand alone.
constexpr const char* FlagOptions = "r:x:SDiwCtgbeV?";
constexpr const char* CommandLineOptions = "l:s:";

// One scan result: the letter, with "=value" when the scanner set a value; "-1" at the end.
std::string Describe(int result, const char* value) {
    if (result == -1) return "-1";
    std::string text(1, static_cast<char>(result));
    if (value != nullptr) text += "=" + std::string(value);
    return text;
}

// Scans until the first -1 and asks once more, to show the scan stays over.
template <class Next>
std::vector<std::string> ScanAll(Next next, char*& value) {
    // value is a reference to the scanner's global pointer, so each Describe call sees what the
    // latest next() stored there. A copy taken on entry would stay at its old value.
    std::vector<std::string> seen;
    // The bound ends the test with a mismatch, rather than a hang, if a scanner stops returning
    // -1.
    for (int calls = 0; calls < 12; ++calls) {
        const int result = next();
        seen.push_back(Describe(result, value));
        if (result == -1) break;
    }
    seen.push_back(Describe(next(), value));
    return seen;
}

struct FlagCase {
    const char* flag;  // the Flag= value, split at blanks as start-up does
    std::vector<std::string> expected;
};

class FlagWords : public testing::TestWithParam<FlagCase> {};

TEST_P(FlagWords, ScanGivesLettersInOrder) {
    ResetOptionScans();
    TArray<char*> words;
    SplitChar(words, GetParam().flag, ' ');
    const auto seen = ScanAll([&] { return GetOptWords(words, FlagOptions); }, WordOptArg);
    EXPECT_EQ(seen, GetParam().expected) << "Flag=" << GetParam().flag;
    FreeFieldTexts(words);
}

// A word that is no option gives "?" when it comes first ("S", " -S") but ends the scan after a
// good one ("-S words"). Two blanks in "-S  -D" make an empty word, which ends it too. The switch
// character of the first word binds the later ones, so "/S -D" stops after S. An option with a
// value takes the next word whatever it looks like: "-x -S" gives x=-S.
INSTANTIATE_TEST_SUITE_P(
    Options, FlagWords,
    testing::Values(FlagCase{"-SD", {"S", "D", "-1", "-1"}}, FlagCase{"-S -D", {"S", "D", "-1", "-1"}},
                    FlagCase{"-S -- -D", {"S", "-1", "-1"}}, FlagCase{"-Z -S", {"?", "S", "-1", "-1"}},
                    FlagCase{"-ZS -D", {"?", "D", "-1", "-1"}},  // the rest of a word with a bad letter is skipped
                    FlagCase{"-S:", {"S", "?", "-1", "-1"}}, FlagCase{"-x", {"?", "-1", "-1"}},
                    FlagCase{"-x5 -r trace.log -S", {"x=5", "r=trace.log", "S", "-1", "-1"}},
                    FlagCase{"-x -S", {"x=-S", "-1", "-1"}}, FlagCase{"-S  -D", {"S", "-1", "-1"}},
                    FlagCase{" -S", {"?", "-1", "-1"}}, FlagCase{"S", {"?", "-1", "-1"}},
                    FlagCase{"/S /D", {"S", "D", "-1", "-1"}}, FlagCase{"/S -D", {"S", "-1", "-1"}},
                    FlagCase{"- -S", {"-1", "-1"}}, FlagCase{"-S words", {"S", "-1", "-1"}},
                    FlagCase{"", {"-1", "-1"}}));

struct CommandLineCase {
    std::vector<std::string> args;  // after the program name
    std::vector<std::string> expected;
};

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, ScanGivesLettersInOrder) {
    ResetOptionScans();
    std::vector<std::string> storage = {"orvane"};
    storage.insert(storage.end(), GetParam().args.begin(), GetParam().args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of storage, so storage must not grow or change once this
    // loop has run.
    for (auto& word : storage) argv.push_back(word.data());
    const int argc = static_cast<int>(argv.size());
    // Added after argc is taken, so the closing null is not counted, as in main's argv.
    argv.push_back(nullptr);
    const auto seen = ScanAll([&] { return GetOpt(argc, argv.data(), CommandLineOptions); }, OptArg);
    EXPECT_EQ(seen, GetParam().expected);
}

// Unlike the word scan, a first argument holding only a bad letter ends this one: "-Z -l FR" gives
// "?" and then -1.
INSTANTIATE_TEST_SUITE_P(
    Options, CommandLine,
    testing::Values(CommandLineCase{{"-l", "FR"}, {"l=FR", "-1", "-1"}},
                    CommandLineCase{{"/lFR"}, {"l=FR", "-1", "-1"}},
                    CommandLineCase{{"-Z", "-l", "FR"}, {"?", "-1", "-1"}},
                    CommandLineCase{{"-Zl", "FR"}, {"?", "l=FR", "-1", "-1"}},  // goes on inside the word
                    CommandLineCase{{"-l", "-s", "-s", "1:2:3:4"}, {"l=-s", "s=1:2:3:4", "-1", "-1"}},
                    CommandLineCase{{"-l"}, {"?", "-1", "-1"}},
                    CommandLineCase{{"-l", "GB", "extra", "-s", "1:1"}, {"l=GB", "-1", "-1"}},
                    CommandLineCase{{"GB"}, {"?", "-1", "-1"}}, CommandLineCase{{""}, {"?", "-1", "-1"}},
                    CommandLineCase{{"--", "-l", "GB"}, {"-1", "-1"}}, CommandLineCase{{}, {"-1", "-1"}}));

TEST(Options, ValuePointsIntoTheScannedWord) {
    ResetOptionScans();
    char program[] = "orvane";
    char word[] = "/lGB";
    char* argv[] = {program, word, nullptr};
    ASSERT_EQ(GetOpt(2, argv, CommandLineOptions), 'l');
    // The value is not copied: it starts behind the '/' and the 'l', at index 2 of "/lGB", and so
    // lives only as long as the argument.
    EXPECT_EQ(OptArg, word + 2);
}

TEST(Options, ScannersKeepSeparateStates) {
    ResetOptionScans();
    TArray<char*> words;
    SplitChar(words, "-S -D", ' ');
    char program[] = "orvane";
    char language[] = "-lGB";
    char* argv[] = {program, language, nullptr};
    // The calls alternate on purpose: with a shared position, the GetOpt call in between would
    // disturb the step from S to D.
    EXPECT_EQ(GetOptWords(words, FlagOptions), 'S');
    EXPECT_EQ(GetOpt(2, argv, CommandLineOptions), 'l');
    EXPECT_EQ(GetOptWords(words, FlagOptions), 'D');
    EXPECT_EQ(GetOpt(2, argv, CommandLineOptions), -1);
    FreeFieldTexts(words);
}

}  // namespace
