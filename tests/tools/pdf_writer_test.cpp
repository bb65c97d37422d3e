// The document writer: a valid PDF skeleton whose cross-reference table points at its objects.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "tools/maker_command.h"
#include "tools/pdf/pdf_writer.h"

namespace {

// Checks the PDF writer at two levels: MakeTextDocument is called directly and its bytes are
// followed the way a reader would, from the end of the file to the cross-reference table and on to
// the objects, while the orv-pdf command is run on text files for its exit code, messages and
// output. The writer takes Windows-1252 text and the command takes UTF-8, so the refusals of bad
// or unmappable characters are tested on the command.
TEST(PdfWriterTest, CrossReferencesPointAtTheirObjectsAndLongTextsGetPages) {
    for (size_t lines : {size_t{0}, size_t{3}, size_t{100}}) {
        SCOPED_TRACE(lines);
        std::vector<std::string> text(lines, "a (b) \\ c");
        const std::string pdf = tools::pdf::MakeTextDocument(text);
        ASSERT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
        EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
        const size_t startxref = pdf.rfind("startxref\n");
        // The decimal number after "startxref\n", ten characters long, is the table's byte offset;
        // stoul stops at the line end.
        const size_t table = std::stoul(pdf.substr(startxref + 10));
        ASSERT_EQ(pdf.compare(table, 5, "xref\n"), 0);
        // Skips "xref\n0 ", seven characters, to the number of entries.
        const size_t count = std::stoul(pdf.substr(table + 7));
        // Entry 0 heads the list of free objects and has no body, so the check starts at 1.
        for (size_t object = 1; object < count; ++object) {
            // Entries follow the "0 N" line and take exactly 20 bytes each, the first 10 being the
            // offset: entry 3 starts 60 bytes in.
            const size_t offset =
                std::stoul(pdf.substr(table + 7 + pdf.substr(table + 7).find('\n') + 1 + 20 * object, 10));
            // The length is the number's digits plus the six characters of " 0 obj", so 12
            // compares eight characters.
            EXPECT_EQ(pdf.compare(offset, std::to_string(object).size() + 6, std::to_string(object) + " 0 obj"), 0)
                << object;
        }
        const size_t pages = std::stoul(pdf.substr(pdf.find("/Count ") + 7));
        // A page holds 46 lines and the division rounds up: 100 lines give 145 / 46 = 3. An empty
        // text still gets one page, where the formula alone would give 0.
        EXPECT_EQ(pages, lines <= 46 ? 1u : (lines + 45) / 46);
        // Brackets and backslashes are escaped inside the text strings.
        if (lines > 0) {
            EXPECT_NE(pdf.find("(a \\(b\\) \\\\ c) Tj"), std::string::npos);
        }
    }
}

TEST(PdfWriterTest, CommandRefusesATextThatIsNotUtf8OrNotWindows1252) {
    const char* const notUtf8 = "not UTF-8";
    const struct {
        const char* text;
        int line;  // 0: accepted
        const char* error;
    } cases[] = {
        {"Title\nna\xC3\xAFve line\n", 0, ""},
        {"Title\nok\nna\xEFve\n", 3, notUtf8},
        {"\xFF\n", 1, notUtf8},
        // Well-formed in shape only: an overlong slash, a surrogate, a code point past U+10FFFF.
        {"Title\n\xE0\x80\xAF\n", 2, notUtf8},
        {"Title\n\xED\xA0\x80\n", 2, notUtf8},
        {"Title\n\xF4\x90\x80\x80\n", 2, notUtf8},
        // C0 and C1 lead only overlong forms of ASCII characters.
        {"Title\n\xC0\xAF\n", 2, notUtf8},
        {"Title\n\xC1\xBF\n", 2, notUtf8},
        {"Title\n\xC2\xA0 \xDF\xBF\n", 2, "\"\xDF\xBF\" (U+07FF) is not in Windows-1252"},
        // No title and no text; old Mac line ends would make it all the title.
        {"", 1, "the document is empty: its first line is its title, the lines after it its text"},
        {"\xEF\xBB\xBF", 1, "the document is empty"},
        {"\xEF\xBB\xBF\r\n\r\n", 1, "the document is empty"},
        {"Title\rA line\r", 1, "a carriage return ends a line alone: the file has old Mac line ends (CR only)"},
        // UTF-8 at the edges of its forms, but no character the document's Windows-1252 has.
        {"Title\n\xE0\xA0\x80 \xED\x9F\xBF \xF0\x90\x80\x80 \xF4\x8F\xBF\xBF\n", 2,
         "\"\xE0\xA0\x80\" (U+0800) is not in Windows-1252, the character set the program shows"},
        {"Title\nP \xE2\x89\xA5 2 bar\n", 2, "\"\xE2\x89\xA5\" (U+2265) is not in Windows-1252"},
        {"Title\nP >= 2 bar, 5 \xE2\x82\xAC \xE2\x80\x93 \xC5\x93\n", 0, ""},
    };
    // One folder serves all rows, so each pass must remove its output at the end; otherwise an
    // accepted row's PDF would fail the emptiness check of a refused row after it.
    const orv_test::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        folder.Write("doc.txt", c.text);
        // The folders out/MSG/GB do not exist yet; the command has to create them.
        const orv_test::MakerRun run = orv_test::RunMaker(
            ORV_PDF_PATH, {folder.Host("doc.txt"), folder.Host("out/MSG/GB/DOC.PDF")}, folder.Host("stderr.txt"));
        if (c.line == 0) {
            EXPECT_EQ(run.rc, 0) << run.err;
            EXPECT_EQ(folder.Read("out/MSG/GB/DOC.PDF").rfind("%PDF-1.4\n", 0), 0u);
        } else {
            EXPECT_EQ(run.rc, 1);
            // The expected text must follow the line number directly, though it may stop before
            // the message does.
            EXPECT_EQ(run.err.rfind(folder.Host("doc.txt") + ":" + std::to_string(c.line) + ": " + c.error, 0), 0u)
                << run.err;
            EXPECT_TRUE(orv_test::FilesBelow(folder.Host("out")).empty());
        }
        std::filesystem::remove_all(folder.Host("out"));
    }
}

// The title a viewer shows in its window's title: the document information's /Title.
TEST(PdfWriterTest, ATitleGoesToTheDocumentInformationInUtf16) {
    // Without a title the document must carry no information entry at all.
    EXPECT_EQ(tools::pdf::MakeTextDocument({"Gauges"}).find("/Info"), std::string::npos);
    const std::string pdf = tools::pdf::MakeTextDocument({"Gauges"}, "Jauges \x96 Document \xE9");
    // 0x96 is the en dash in cp1252.
    const std::string title =
        "/Title <FEFF004A006100750067006500730020201300200044006F00630075006D0065006E0074002000E9>";
    // Follows the reference after "/Info " to its object number, so the title must sit in the very
    // object referred to. FEFF marks big-endian UTF-16, and byte 96 becomes 2013.
    const size_t object = std::stoul(pdf.substr(pdf.find("/Info ") + 6));
    EXPECT_NE(pdf.find(std::to_string(object) + " 0 obj\n<< " + title + " >>"), std::string::npos);

    const orv_test::TempFolder folder;
    folder.Write("doc.txt", "Jauges\n");
    const orv_test::MakerRun run = orv_test::RunMaker(
        ORV_PDF_PATH, {"--title", "GAUGES - Document", folder.Host("doc.txt"), folder.Host("DOC.PDF")},
        folder.Host("stderr.txt"));
    ASSERT_EQ(run.rc, 0) << run.err;
    // 0047 0041 is "GA", so the option's title is used and not the file's first line, "Jauges".
    EXPECT_NE(folder.Read("DOC.PDF").find("/Title <FEFF00470041"), std::string::npos);
    const orv_test::MakerRun bad =
        orv_test::RunMaker(ORV_PDF_PATH, {"--title", "na\xEFve", folder.Host("doc.txt"), folder.Host("BAD.PDF")},
                           folder.Host("stderr.txt"));
    EXPECT_EQ(bad.rc, 1);
    // The fault lies in an argument, so the message names the command and no file or line.
    EXPECT_EQ(bad.err, "orv-pdf: the title is not UTF-8\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Host("BAD.PDF")));
}

}  // namespace
