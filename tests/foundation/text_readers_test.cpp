// Every text file the program reads itself, saved as an editor on Windows saves it: a UTF-8
// byte-order mark first, CR LF line ends, and a key or an entry on the first line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/config.h"
#include "foundation/ini_file.h"
#include "foundation/product.h"
#include "foundation/program_folder_fixture.h"

namespace {

using TextReaders = ProgramFolderTest;

// Each case writes its file into the program folder, runs its reader and compares the text it
// gives. A reader that fails to load returns "-", so the failure shows up as a mismatch.
TEST_F(TextReaders, EachSkipsAByteOrderMarkAndReadsCrLfLines) {
    // A reader that kept these three bytes would take them as part of the first key and miss it.
    const std::string mark = "\xEF\xBB\xBF";
    struct Case {
        const char* what;
        const char* file;
        std::string bytes;
        std::function<std::string()> read;
        std::string expected;
    };
    const Case cases[] = {
        {"program INI file", "orvane.INI", mark + "Language=GB\r\nUnit=SI\r\n",
         [] {
             // Drops the GB set by the loop, so that the language is not simply left over from
             // there.
             AppConfig.Clear();
             return LoadIniFile() == 0 ? std::string(AppConfig.Get(CfgLanguage)) + AppConfig.Get(CfgUnit) : "-";
         },
         "GBSI"},
        {"group INI file", "INI.002", mark + "CheckID=1\r\nEvaluate=4\r\n",
         [&] {
             Config config;
             ApplyIniFile(config, (folder + "/INI.002").c_str());
             return std::string(config.Get(CfgCheckId)) + config.Get(CfgEvaluate);
         },
         "14"},
        {"product table", "PRODUCT.DAT", mark + "[Initiation \xE0 l'hydraulique][i][.][HYD.1][2100:0200][-][x][GB]\r\n",
         [] {
             // The byte E0 must come through as it stands: the mark is skipped, but the text after
             // it is not converted.
             Product product;
             return product.Load() == 1 ? std::string(product.NameText()) : "-";
         },
         "Initiation \xE0 l'hydraulique"},
        {"product table, a comment first", "PRODUCT.DAT",
         mark + "#[Old][i][.][OLD.1][2100:0200][-][x][GB]\r\n[New][i][.][NEW.1][2100:0200][-][x][GB]\r\n",
         [] {
             // With the mark still in front, the '#' would not be the line's first character.
             Product product;
             return product.Load() == 1 ? std::string(product.NameText()) : "-";
         },
         "New"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case clears and refills the shared AppConfig, so each case starts from the
        // same settings.
        AppConfig.Clear();
        AppConfig.Set(CfgLanguage, "GB");
        AppConfig.Set(CfgRootDir, folder.c_str());
        WriteFile(c.file, c.bytes);
        EXPECT_EQ(c.read(), c.expected);
    }
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
