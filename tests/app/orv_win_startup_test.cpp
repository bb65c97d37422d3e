/*
 * Checks how the main window starts: what a complete start leaves behind, which box ends each
 * failed start, and how options, language and the stamp of the COMMON catalogue are taken in. Most
 * tests write files into the fixture's folder, call StartWindow and then look at the window, the
 * program-wide settings and the recorded boxes. The option and stamp tests call single steps of
 * start-up instead, so that many cases can run without a whole start. Tests that loop over cases
 * must renew or reset the shared state themselves, because the framework does so only between
 * tests.
 */
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <functional>

#include "app/orv_win_fixture.h"
#include "foundation/logerr.h"
#include "tools/bmp/bmp_writer.h"
#include "tools/maker_command.h"

namespace {

// The system's message text ends in a line break, which may be two characters, while the box
// captions have none. The cases below use code 2 for a missing file and 13 for product data of the
// wrong version.
std::string SystemCaption(uint32_t code) {
    std::string text = rt::SystemErrorText(code);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Gives noon on the 15th in local time, far enough from both ends of the month that no zone or
// summer time shift can move it into another one. The tm fields count years from 1900 and months
// from 0, so 1999 and 3 become 99 and 2.
uint32_t LocalStamp(int year, int month) {
    tm calendar{};
    calendar.tm_year = year - 1900;
    calendar.tm_mon = month - 1;
    calendar.tm_mday = 15;
    calendar.tm_hour = 12;
    // A negative value lets mktime work out whether summer time applies. A fixed 0 or 1 could
    // shift the result by an hour.
    calendar.tm_isdst = -1;
    return static_cast<uint32_t>(mktime(&calendar));
}

// The local time zone for one test, as a program started with TZ set has it.
class TimeZoneScope {
public:
    // The old value is copied into a string first, because setenv may invalidate the pointer that
    // getenv returned. tzset then makes the C library take up the new zone.
    explicit TimeZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) before_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneScope() {
        if (before_)
            setenv("TZ", before_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Empty when TZ was not set at all. That differs from being set to an empty text, so the
    // destructor removes the variable in the one case and restores it in the other.
    std::optional<std::string> before_;
};

}  // namespace

TEST_F(OrvWinTest, StartUpCompletesWithCaptionsCatalogueEngineAndTimer) {
    WriteProgramFolder();
    WriteCommon("GB", {{1, "Orvane"}, {7, "%1 v%2.%3"}});
    tools::bmp::RgbImage picture;
    picture.Width = 4;
    picture.Height = 3;
    // One colour for each of the 4 * 3 = 12 pixels. The width of 4 is how the test later
    // recognises that this picture was loaded.
    picture.Pixels.assign(12, tools::bmp::Colour{10, 20, 30});
    folder.MakeDirs("BMP");
    ASSERT_TRUE(tools::bmp::WriteFile(folder.Host("BMP/TRN.BMP"), tools::bmp::EncodeRgb(picture)));

    ASSERT_TRUE(StartWindow());
    EXPECT_EQ(win->Caption(), "Orvane");
    // Text 7 is "%1 v%2.%3", filled here with the name, 4 and 7.
    EXPECT_EQ(ui::Application->Title(), "Orvane v4.7");
    // The tag marks a completed start: it is 1 here and still 0 after each failure in the next
    // test.
    EXPECT_EQ(ui::Application->Tag(), 1);
    EXPECT_EQ(CommonMessages->Modulus, static_cast<uint32_t>(NumericKey));
    EXPECT_EQ(CommonMessages->AltName, "TRN");
    // MessageKey holds only the low 16 bits of the number that Modulus holds in 32, hence the
    // different casts.
    EXPECT_EQ(MessageKey, static_cast<uint16_t>(NumericKey));
    EXPECT_EQ(win->Image->Picture()->Width(), 4);
    EXPECT_NE(win->Engine, nullptr);
    EXPECT_NE(win->TraceLog, nullptr);
    EXPECT_EQ(win->Server, nullptr);
    EXPECT_TRUE(win->Timer->Enabled());
    EXPECT_EQ(win->Timer->Interval(), StartTimerInterval);
    EXPECT_TRUE(systemBoxes.empty());
    EXPECT_TRUE(winBoxes.empty());
}

// Each case breaks one thing, and its check looks at the box that start-up left. Failures up to
// the loading of COMMON appear in systemBoxes, as the program has no texts of its own yet. Later
// ones appear in winBoxes with catalogue texts.
TEST_F(OrvWinTest, EachStartUpFailureEndsAfterItsBox) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"INI missing", [&] { WriteProduct(), WriteCommon(); },
         [&] {
             ASSERT_EQ(systemBoxes.size(), 1u);
             EXPECT_EQ(systemBoxes[0].text, folder.Win("orvane.INI"));
             EXPECT_EQ(systemBoxes[0].caption, SystemCaption(2));
         }},
        {"product of another data version", [&] { WriteIni(), WriteProduct("TRN.01", "2200:0200"), WriteCommon(); },
         [&] {
             ASSERT_EQ(systemBoxes.size(), 1u);
             // The first line prints the expected version as numbers, so 0200 appears as 200. The
             // lines after it name the product file's line at fault and the place that set the
             // language.
             EXPECT_EQ(systemBoxes[0].text, "PRODUCT.DAT: bad version 2100:200\n" + folder.Win("PRODUCT.DAT") +
                                                ":1: data version \"2200:0200\"; this program reads 2100:0200\n" +
                                                folder.Win("orvane.INI") + ":1 sets Language= to \"GB\"");
             EXPECT_EQ(systemBoxes[0].caption, SystemCaption(13));
         }},
        {"INI key after a blank",
         [&] {
             folder.Write("orvane.INI", "IPserv=127.0.0.1\r\n Language=GB\r\n");
             WriteProduct(), WriteCommon();
         },
         [&] {
             ASSERT_EQ(systemBoxes.size(), 1u);
             EXPECT_EQ(systemBoxes[0].text, "PRODUCT.DAT: bad version 2100:200\n" + folder.Win("PRODUCT.DAT") +
                                                ": no line for the language \"\"\n" + folder.Win("orvane.INI") +
                                                ":2 is not read as Language=: a key must begin its line, with no "
                                                "blank or hidden character before it or its \"=\"");
         }},
        {"-l gives the INI file's own language, which no product has",
         [&] {
             // The product exists only in FR while both the INI file and -l say GB. The box must
             // name the command line as the source, since -l is applied over the INI file.
             WriteIni(), WriteProduct("TRN.01", "2100:0200", "FR"), WriteCommon();
             SetProgramArguments(std::vector<std::string>{"orvane", "-lGB"});
         },
         [&] {
             ASSERT_EQ(systemBoxes.size(), 1u);
             EXPECT_EQ(systemBoxes[0].text, "PRODUCT.DAT: bad version 2100:200\n" + folder.Win("PRODUCT.DAT") +
                                                ": no line for the language \"GB\"\n"
                                                "the command line's -l sets Language= to \"GB\"");
         }},
        {"product table missing", [&] { WriteIni(), WriteCommon(); }, [&] { EXPECT_EQ(systemBoxes.size(), 1u); }},
        {"COMMON missing", [&] { WriteIni(), WriteProduct(); },
         [&] {
             ASSERT_EQ(systemBoxes.size(), 1u);
             // This box shows the relative path of the catalogue, unlike the INI case, which shows
             // the full one.
             EXPECT_EQ(systemBoxes[0].text, "MSG\\GB\\COMMON.MSG");
             EXPECT_EQ(systemBoxes[0].caption, SystemCaption(2));
         }},
        {"server address empty",
         [&] {
             // The IPserv line is present but empty, so the box shows just the catalogue text. The
             // next case has no such line at all and gets an extra sentence saying so.
             ini[CfgIpServ] = "";
             ini[CfgIpPort] = "1";
             WriteProgramFolder();
             WriteCommon("GB", {{81, "no server %1:%2"}});
         },
         [&] {
             ASSERT_EQ(winBoxes.size(), 1u);
             EXPECT_EQ(winBoxes[0].caption, "Trainer");
             EXPECT_EQ(winBoxes[0].text, "no server :1");
             // The server object is made before the connection is tried, so it exists even though
             // start-up failed.
             EXPECT_NE(win->Server, nullptr);
         }},
        {"no server line",
         [&] {
             folder.Write("orvane.INI", "Language=GB\nIPport=1\n");
             WriteProduct(), WriteCommon("GB", {{81, "no server %1:%2"}});
         },
         [&] {
             ASSERT_EQ(winBoxes.size(), 1u);
             EXPECT_EQ(winBoxes[0].text, "no server :1\nno line of " + folder.Win("orvane.INI") + " sets IPserv=");
         }},
        {"resolution refused",
         [&] {
             ini[CfgResolution] = "1600x1200";
             WriteProgramFolder();
             WriteCommon("GB", {{84, "Screen"}, {85, "bad mode"}});
         },
         [&] {
             ASSERT_EQ(winBoxes.size(), 1u);
             EXPECT_EQ(winBoxes[0].caption, "Screen");
             EXPECT_EQ(winBoxes[0].text, "bad mode");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new folder, window and box lists. The framework has already run SetUp
        // once, so the loop tears down before it sets up.
        TearDown();
        SetUp();
        c.prepare();
        EXPECT_FALSE(StartWindow());
        c.check();
        EXPECT_EQ(ui::Application->Tag(), 0);
        EXPECT_EQ(win->Engine, nullptr);
        EXPECT_FALSE(win->Timer->Enabled());
        // The caption handler does nothing before start-up has completed.
        const std::string caption = win->Caption();
        win->FormShow(win);
        EXPECT_EQ(win->Caption(), caption);
    }
}

TEST_F(OrvWinTest, StartsFromAnIniSavedWithAByteOrderMarkAndCrLf) {
    WriteProduct(), WriteCommon();
    // The three bytes of the mark stand directly before the first key and must not become part of
    // it, and the value must not keep the carriage return. The last hex escape ends at the L,
    // which is not a hex digit.
    folder.Write("orvane.INI", "\xEF\xBB\xBFLanguage=GB\r\nIPserv=127.0.0.1\r\nFlag=-w\r\n");
    EXPECT_TRUE(StartWindow());
    EXPECT_TRUE(systemBoxes.empty());
    EXPECT_STREQ(AppConfig.Get(CfgLanguage), "GB");
}

// Runs the two option scans directly on a bare window, without a start. Each row gives the INI
// flag text, the command line words, and the flags, delay and user numbers expected from them.
TEST_F(OrvWinTest, OptionLettersSetFlagsPaceAndPresetRun) {
    struct Case {
        const char* flag;
        std::vector<std::string> commandLine;
        uint32_t flags;
        int32_t delay;
        int32_t group, user, step;
    };
    // After -x comes a number, so "-xD" reads no digits, gives delay 0 and does not set debug. In
    // -s the fields are group, user, step and pace: a pace of 0 leaves automatic answering off,
    // and a missing step keeps the 9 set below. A pace of 4294968 seconds would be 4294968000 ms,
    // which wraps to 704 in 32 bits, so it is held at the maximum. Negative paces become 0, and
    // group and step stop at the ends of their 32-bit range.
    const Case cases[] = {
        {"", {}, 0, 0, 0, 0, 9},
        {"-x5 -D", {}, OPT_AUTO | OPT_DEBUG, 5, 0, 0, 9},
        {"-xD", {}, OPT_AUTO, 0, 0, 0, 9},
        {"-iwCtgbeSV?",
         {},
         OPT_LANGMENU | OPT_NOSPLASH | OPT_QCONTEXT | OPT_NOQCONTEXT | OPT_NOSCENE | OPT_PREVBUTTON | OPT_OPTIONMENU |
             OPT_SILENT,
         0,
         0,
         0,
         9},
        {"", {"-s1:2:1:0"}, OPT_FIXEDRUN, 0, 1, 2, 1},
        {"", {"-s1:2:1:10"}, OPT_FIXEDRUN | OPT_AUTO, 10, 1, 2, 1},
        {"", {"-s1:2"}, OPT_FIXEDRUN, 0, 1, 2, 9},
        // Paces beyond what the timer can count in milliseconds saturate there.
        {"-x4294968", {}, OPT_AUTO, MaxAnswerDelay, 0, 0, 9},
        {"-x99999999999", {}, OPT_AUTO, MaxAnswerDelay, 0, 0, 9},
        {"-x-5", {}, OPT_AUTO, 0, 0, 0, 9},
        {"", {"-s1:2:1:2147484"}, OPT_FIXEDRUN | OPT_AUTO, MaxAnswerDelay, 1, 2, 1},
        {"", {"-s99999999999:2:-99999999999:-1"}, OPT_FIXEDRUN | OPT_AUTO, 0, INT32_MAX, 2, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.flag) + (c.commandLine.empty() ? "" : " " + c.commandLine[0]));
        // The scan state and OptionFlags are program-wide. Without this reset the options of one
        // case would carry over into the next.
        ResetOptionScans();
        OptionFlags = 0;
        AppConfig.Set(CfgFlag, c.flag);
        TOrvWin window(nullptr);
        // A step that no row passes as an option, so a 9 at the end shows that the scan left the
        // step alone.
        window.Run.UserRec.Step = 9;
        window.ScanFlagOptions();
        std::vector<std::string> words{"orvane"};
        words.insert(words.end(), c.commandLine.begin(), c.commandLine.end());
        // The pointers lead into the strings of words, so they are collected only after the last
        // insert, which could move the strings. No null pointer ends the list: the count passed on
        // is its only limit.
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        window.ScanCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(OptionFlags, c.flags);
        EXPECT_EQ(window.AnswerDelay, c.delay);
        EXPECT_EQ(window.Run.UserRec.GroupId, c.group);
        EXPECT_EQ(window.Run.UserRec.UserId, c.user);
        EXPECT_EQ(window.Run.UserRec.Step, c.step);
    }
}

TEST_F(OrvWinTest, ProductCodeWithoutDotStartsWithAnEmptyCut) {
    WriteIni();
    WriteProduct("TRN01");
    WriteCommon();
    ASSERT_TRUE(StartWindow());
    EXPECT_TRUE(systemBoxes.empty());
    EXPECT_STREQ(AppProduct->CodeText(), "TRN01");
    // The name is the part of the product code before the dot: "TRN.01" gives "TRN". Without a dot
    // it is empty and not the whole code.
    EXPECT_EQ(CommonMessages->AltName, "");
}

TEST_F(OrvWinTest, StartUpSeedsTheRuntimeGeneratorWithTheWallClock) {
    WriteProgramFolder();
    // A known seed is set first, so a start-up that did not seed the generator would leave a
    // different sequence.
    rt::SRand(12345);
    ASSERT_TRUE(StartWindow());
    std::vector<int> drawn;
    for (int i = 0; i < 4; ++i) drawn.push_back(rt::Rand());
    // Seeding again with the same clock reading must repeat the four numbers. This relies on
    // WallTime giving the same second here as it did during start-up.
    rt::SRand(static_cast<unsigned>(rt::WallTime()));
    std::vector<int> seeded;
    for (int i = 0; i < 4; ++i) seeded.push_back(rt::Rand());
    EXPECT_EQ(drawn, seeded);
}

TEST_F(OrvWinTest, CommandLineLanguageChoosesProductAndCatalogue) {
    WriteIni();
    WriteProduct("TRN.01", "2100:0200", "FR");
    WriteCommon("FR", {{1, "Formateur"}});
    // The INI file says GB, but only FR has a product line and a catalogue. The start succeeds
    // only if -l is applied before either of them is looked up.
    SetProgramArguments(std::vector<std::string>{"orvane", "-lFR"});
    ASSERT_TRUE(StartWindow());
    EXPECT_STREQ(AppConfig.Get(CfgLanguage), "FR");
    EXPECT_EQ(win->Caption(), "Formateur");
}

TEST_F(OrvWinTest, TraceLogFramesTheRunWithStartAndEndLines) {
    ini[CfgFlag] = "-w -rtrace.log";
    WriteProgramFolder();
    ASSERT_TRUE(StartWindow());
    // The window owns the log and the engine only points to it, so both write to one file.
    EXPECT_EQ(win->Engine->Log, win->TraceLog.get());
    // The closing lines are written while the window is freed, so the file is read only after
    // this.
    win->Free();
    win = nullptr;
    const std::string trace = folder.Read("trace.log");
    ASSERT_GE(trace.size(), 4u);
    EXPECT_EQ(trace.substr(0, 2), ">>");
    EXPECT_NE(trace.find("\n<<"), std::string::npos);
}

// West of UTC the first second of 1970 falls in 1969: a COMMON stamped 0 reads as unreadable
// bytes there, and one built without --stamp reads as written.
TEST_F(OrvWinTest, ACommonBuiltWithoutAStampReadsInNewYork) {
    // Set before the window starts, because the stamp is judged in local time. The old zone comes
    // back when the test ends.
    const TimeZoneScope newYork("America/New_York");
    WriteProgramFolder();
    folder.Write("COMMON.txt", "#0\nEnglish (GB)\n#1\nOrvane\n");
    // Runs the catalogue maker with the given options, followed by the source text and the output
    // file. A second call overwrites the same COMMON.MSG.
    const auto build = [&](std::vector<std::string> options) {
        options.insert(options.end(), {folder.Host("COMMON.txt"), folder.Host("MSG/GB/COMMON.MSG")});
        const orv_test::MakerRun made = orv_test::RunMaker(ORV_MSGC_PATH, options, folder.Host("stderr.txt"));
        EXPECT_EQ(made.rc, 0) << made.err;
    };
    build({});
    ASSERT_TRUE(StartWindow());
    EXPECT_EQ(win->Caption(), "Orvane");
    EXPECT_EQ(CommonMessages->Key, static_cast<uint32_t>(NumericKey));

    // The zone is in force: the stamp of 1 January 1970 fails in it.
    build({"--stamp", "0"});
    // The rebuilt file is loaded into the running window. Loading alone does not judge the stamp,
    // so the gate is called as a separate step.
    ASSERT_EQ(win->LoadCommonMessages(), 0);
    win->ApplyCommonStampGate();
    EXPECT_EQ(CommonMessages->Key, static_cast<uint32_t>(StampReplacementKey));
}

TEST_F(OrvWinTest, CommonStampOutsideYearAndMonthReplacesTheKey) {
    struct Case {
        int year, month;
        bool replaced;
    };
    // The month after StampMonth, with December leading to January: 12 % 12 + 1 = 1.
    const int otherMonth = StampMonth % 12 + 1;
    // The key is replaced only when neither the year nor the month fits. Either one matching is
    // enough to keep it.
    const Case cases[] = {
        {StampYear, StampMonth, false},
        {StampYear, otherMonth, false},
        {StampYear - 3, StampMonth, false},
        {StampYear - 3, otherMonth, true},
    };
    // No start-up reads an INI file here, so the language that leads to MSG/GB is set by hand.
    AppConfig.Set(CfgLanguage, "GB");
    MakeWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
        WriteCatalogue("MSG/GB/COMMON.MSG", Texts(120, {}), LocalStamp(c.year, c.month));
        ASSERT_EQ(win->LoadCommonMessages(), 0);
        win->ApplyCommonStampGate();
        EXPECT_EQ(CommonMessages->Key,
                  c.replaced ? static_cast<uint32_t>(StampReplacementKey) : static_cast<uint32_t>(NumericKey));
        // The gate changes only the key of the loaded catalogue. MessageKey keeps its value even
        // in the case where that key is replaced.
        EXPECT_EQ(MessageKey, static_cast<uint16_t>(NumericKey));
    }
}
