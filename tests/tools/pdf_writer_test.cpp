// The document writer: a valid PDF skeleton whose cross-reference table points at its objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/pdf/pdf_writer.h"

namespace {

TEST(PdfWriterTest, CrossReferencesPointAtTheirObjectsAndLongTextsGetPages) {
    for (size_t lines : {size_t{0}, size_t{3}, size_t{100}}) {
        SCOPED_TRACE(lines);
        std::vector<std::string> text(lines, "a (b) \\ c");
        const std::string pdf = tools::pdf::MakeTextDocument(text);
        ASSERT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
        EXPECT_EQ(pdf.substr(pdf.size() - 6), "%%EOF\n");
        const size_t startxref = pdf.rfind("startxref\n");
        const size_t table = std::stoul(pdf.substr(startxref + 10));
        ASSERT_EQ(pdf.compare(table, 5, "xref\n"), 0);
        const size_t count = std::stoul(pdf.substr(table + 7));
        for (size_t object = 1; object < count; ++object) {
            const size_t offset =
                std::stoul(pdf.substr(table + 7 + pdf.substr(table + 7).find('\n') + 1 + 20 * object, 10));
            EXPECT_EQ(pdf.compare(offset, std::to_string(object).size() + 6, std::to_string(object) + " 0 obj"), 0)
                << object;
        }
        const size_t pages = std::stoul(pdf.substr(pdf.find("/Count ") + 7));
        EXPECT_EQ(pages, lines <= 46 ? 1u : (lines + 45) / 46);
        // Brackets and backslashes are escaped inside the text strings.
        if (lines > 0) {
            EXPECT_NE(pdf.find("(a \\(b\\) \\\\ c) Tj"), std::string::npos);
        }
    }
}

}  // namespace
