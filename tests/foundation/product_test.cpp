/*
 * Checks how a product is chosen from the table PRODUCT.DAT and how failures are reported. Each
 * table test writes the file into a temporary program folder, loads a Product and looks at the
 * result: 1 for a selected line, 0 when no line fits, -1 when the table is missing or its matching
 * line is malformed. The language and root folder come from the global AppConfig, which the
 * fixture sets before each test. Only the -1 results raise a system box; for 0 the reason is
 * available through a ProductTableError.
 */
#include "foundation/product.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/config.h"
#include "foundation/program_folder_fixture.h"
#include "platform/runtime/errors.h"

namespace {

// Builds one complete table line of eight bracketed groups, in the order name, info, directory,
// code, version, two fillers and language. The line ends in a newline, so calls can be joined into
// a table.
std::string Line(const std::string& name, const std::string& version, const std::string& language,
                 const std::string& code = "TRN.01", const std::string& directory = "C:\\TRN") {
    return "[" + name + "][info][" + directory + "][" + code + "][" + version + "][six][extra][" + language + "]\n";
}

TEST(ProductVersion, ParseVersionPair) {
    struct Case {
        const char* text;
        uint32_t expected;
    };
    // The first number fills the upper 16 bits, the second the lower 16, and each loses its low
    // byte: 21FF:02AB becomes 2100 and 0200, thus 0x21000200. Digits beyond 16 bits fall off at
    // the top, so 12345 becomes 2345 and then 2300. A missing second number counts as 0, while a
    // dash in place of the colon makes the whole result 0.
    const Case cases[] = {
        {"2100:0200", 0x21000200u}, {"21FF:02AB", 0x21000200u},  {"0x2100:0x0200", 0x21000200u},
        {"2100", 0x21000000u},      {"2100-0200", 0u},           {":0200", 0x200u},
        {"FFFF:FFFF", 0xFF00FF00u}, {"12345:0200", 0x23000200u}, {"", 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(static_cast<uint32_t>(ParseVersionPair(c.text)), c.expected) << c.text;
    // Parts count from 0; part 1 is the number behind the colon, 02AB with its low byte cleared. A
    // part that the text does not have gives 0.
    EXPECT_EQ(VersionPart("21FF:02AB", 1), 0x200);
    EXPECT_EQ(VersionPart("21FF:02AB", 2), 0);
    EXPECT_EQ(DataVersionText(), "2100:0200");
}

class ProductTable : public ProgramFolderTest {
protected:
    void SetUp() override {
        // The base set-up has to run first: it creates folder and clears AppConfig, which would
        // wipe the two settings made below.
        ProgramFolderTest::SetUp();
        AppConfig.Set(CfgRootDir, folder.c_str());
        AppConfig.Set(CfgLanguage, "GB");
    }
    std::string TablePath() const { return folder + "\\PRODUCT.DAT"; }
    // How a line of the table is named.
    std::string FullTablePath() const { return rt::FullPathName(TablePath()); }
};

TEST_F(ProductTable, SelectsTheFirstLineOfTheLanguageAndDataVersion) {
    struct Case {
        const char* what;
        std::string lines;
        int result;
        const char* name;
    };
    // The language is compared without regard to case, and the version by its parsed number, not
    // its text. "2100" alone fails because it parses to 0x21000000, which differs from 0x21000200.
    // With a leading '#', an otherwise fitting line is passed over.
    const Case cases[] = {
        {"comment line", "#" + Line("Commented", "2100:0200", "GB") + Line("Real", "2100:0200", "GB"), 1, "Real"},
        {"language case", Line("Lower", "2100:0200", "gb"), 1, "Lower"},
        {"other language", Line("French", "2100:0200", "FR"), 0, ""},
        {"hex prefixes", Line("Prefixed", "0x2100:0x0200", "GB"), 1, "Prefixed"},
        {"low bits ignored", Line("Low", "21FF:02AB", "GB"), 1, "Low"},
        {"one word", Line("One", "2100", "GB"), 0, ""},
        {"dash", Line("Dash", "2100-0200", "GB"), 0, ""},
        {"first wins", Line("First", "2100:0200", "GB") + Line("Second", "2100:0200", "GB"), 1, "First"},
        {"blank and CR LF lines", "\r\n\n[Crlf][i][C:\\T][A.B][2100:0200][6][7][GB]\r\n", 1, "Crlf"},
        {"empty file", "", 0, ""},
    };
    for (const auto& c : cases) {
        WriteFile("PRODUCT.DAT", c.lines);
        Product product;
        EXPECT_EQ(product.Load(), c.result) << c.what;
        EXPECT_STREQ(product.NameText(), c.name) << c.what;
    }
    // Finding no line is an ordinary outcome here, so none of the cases may have raised a box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ProductTable, LoadFillsEveryListWithOneEntry) {
    WriteFile("PRODUCT.DAT", "[Name][Info][C:\\DIR][TRN.A.B][21FF:02AB][six][Extra][gb]\n");
    Product product;
    ASSERT_EQ(product.Load(), 1);
    ASSERT_EQ(product.Load(), 1);  // a second load starts from empty lists
    // The version and language keep the spelling of the file, "21FF:02AB" and "gb", although the
    // match ignored the low bits and the case. The sixth group, "six", shows up in none of these
    // lists.
    const std::vector<std::pair<TArray<char*>*, const char*>> texts = {
        {&product.Name, "Name"},    {&product.Info, "Info"},         {&product.Directory, "C:\\DIR"},
        {&product.Code, "TRN.A.B"}, {&product.Version, "21FF:02AB"}, {&product.Extra, "Extra"},
        {&product.Language, "gb"},
    };
    for (const auto& [list, expected] : texts) {
        ASSERT_EQ(list->Count, 1u) << expected;
        EXPECT_STREQ(list->At(0), expected);
    }
    // Loaded and Spare get one number for the entry as well, so their counts stay level with the
    // text lists.
    ASSERT_EQ(product.Loaded.Count, 1u);
    EXPECT_EQ(product.Loaded.At(0), 1);
    ASSERT_EQ(product.Spare.Count, 1u);
    EXPECT_EQ(product.Spare.At(0), 0);
}

TEST_F(ProductTable, CodeIsCutAtItsFirstAndLastDotAndEmptyWithoutOne) {
    struct Case {
        const char* code;
        const char* toFirst;
        const char* toLast;
    };
    // "TRN.A.B" has dots at 3 and 5, which gives "TRN" and "TRN.A"; with a single dot both cuts
    // agree. An empty result has two causes: no dot at all, or a first dot at position 0 as in
    // ".X".
    const Case cases[] = {{"TRN.A.B", "TRN", "TRN.A"}, {"TRN.01", "TRN", "TRN"}, {"TRN01", "", ""}, {".X", "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        WriteFile("PRODUCT.DAT", Line("Product", "2100:0200", "GB", c.code));
        Product product;
        EXPECT_EQ(product.Load(), 1);
        EXPECT_STREQ(product.CodeText(), c.code);
        EXPECT_EQ(product.CodeToFirstDot(), c.toFirst);
        EXPECT_EQ(product.CodeToLastDot(), c.toLast);
    }
    EXPECT_TRUE(boxes.empty());
}

// A line whose language and version fit is decisive even when another group is empty: the load
// fails there and does not go on to the complete line after it. Line numbers count from 1 and
// include comment lines, hence ":2" in the second case.
TEST_F(ProductTable, MalformedMatchingLineGivesTheCode19BoxWithItsLine) {
    const std::string complete = Line("Complete", "2100:0200", "GB");
    const struct {
        std::string lines;
        std::string where;
    } malformed[] = {
        {"[A][B][][D.E][2100:0200][f][g][GB]\n" + complete, ":1: group 3 of its eight"},
        {"# products\n[][B][C][D.E][2100:0200][f][g][GB]\n" + complete, ":2: group 1 of its eight"},
    };
    for (const auto& c : malformed) {
        WriteFile("PRODUCT.DAT", c.lines);
        boxes.clear();
        Product product;
        EXPECT_EQ(product.Load(), -1) << c.lines;
        // Nothing of the broken line may be kept, not even the groups that were read before the
        // empty one.
        EXPECT_EQ(product.Name.Count, 0u);
        ASSERT_EQ(boxes.size(), 1u) << c.lines;
        EXPECT_EQ(boxes[0].text, FullTablePath() + c.where + " [...] groups is empty or missing");
        EXPECT_EQ(boxes[0].caption, SystemCaption(rt::ERROR_WRITE_PROTECT));
    }
}

// When several lines fail, the reason closest to a match is reported: a line in the right language
// with another version outranks both foreign lines and broken ones. With seven groups the "GB"
// sits in group 7, so no language is read; the line cannot match and the result is 0, not the -1
// of a malformed match.
TEST_F(ProductTable, NoFittingLineSaysWhichLineTellsWhy) {
    struct Case {
        const char* what;
        std::string lines;
        std::string why;  // after the path
    };
    const Case cases[] = {
        {"empty table", "", ": no line for the language \"GB\""},
        {"other languages only", Line("Fr", "2100:0200", "FR"), ": no line for the language \"GB\""},
        {"a line of another version", Line("Fr", "2100:0200", "FR") + Line("Old", "2000:0200", "GB"),
         ":2: data version \"2000:0200\"; this program reads 2100:0200"},
        {"seven groups", "[Name][Info][.][TRN.1][2100:0200][-][GB]\n",
         ":1: group 8 of its eight [...] groups is empty or missing, so its language is not read"},
        {"another version tells more than a broken line", "[x]\n" + Line("Old", "2000:0200", "gb"),
         ":2: data version \"2000:0200\"; this program reads 2100:0200"},
        {"UTF-16", std::string("\xFF\xFE[\0", 4),
         ":1: UTF-16 text, which the program cannot read: save the file as ANSI (Windows-1252)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("PRODUCT.DAT", c.lines);
        Product product;
        ProductTableError why;
        EXPECT_EQ(product.Load(&why), 0);
        EXPECT_EQ(why.Text(), FullTablePath() + c.why);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ProductTable, MissingTableGivesTheNotFoundBoxAndKeepsTheProduct) {
    WriteFile("PRODUCT.DAT", Line("Kept", "2100:0200", "GB"));
    Product product;
    ASSERT_EQ(product.Load(), 1);
    // The second load cannot open its table, and the earlier product has to survive that. So the
    // lists may be emptied only once the file is known to be readable.
    std::filesystem::remove(folder + "/PRODUCT.DAT");
    EXPECT_EQ(product.Load(), -1);
    EXPECT_STREQ(product.NameText(), "Kept");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, FullTablePath());
    EXPECT_EQ(boxes[0].caption, SystemCaption(rt::ERROR_FILE_NOT_FOUND));
}

TEST_F(ProductTable, QuestionMarkStandsForTheProgramDrive) {
    const char drive = rt::ProgramPath()[0];
    // Here '?' is used twice: in the root folder, where it must resolve for the table to be found,
    // and in the directory group of the line. Only the one in the drive position is replaced; the
    // '?' in "?X" stays.
    AppConfig.Set(CfgRootDir, ("?:" + folder).c_str());
    WriteFile("PRODUCT.DAT", Line("Drive", "2100:0200", "GB", "TRN.01", "?:\\PRODUCTS\\?X"));
    Product product;
    ASSERT_EQ(product.Load(), 1);
    EXPECT_EQ(product.DirectoryText(), std::string(1, drive) + ":\\PRODUCTS\\?X");
}

}  // namespace
