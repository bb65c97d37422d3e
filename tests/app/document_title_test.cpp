#include "app/document_title.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DocumentTitleTest, ViewersTitlesShowTheDocumentByItsCaptionOrItsFileName) {
    const std::string path = "/home/trainee/orvane/MSG/GB/COMMON/SI/";
    const struct {
        std::string title;
        bool shows;
    } cases[] = {
        // The document's own title, with the viewer's additions around it.
        {"GAUGES.PDF \x97 GAUGES - Document", true},
        {"GAUGES - Document - qpdfview", true},
        {"gauges - document", true},
        // The file name alone, or the end of its path.
        {"GAUGES.PDF - 1/1 (100 dpi)", true},
        {"Xpdf: " + path + "GAUGES.PDF", true},
        {path + "gauges.pdf", true},
        {"C:\\ORVANE\\MSG\\GB\\COMMON\\SI\\GAUGES.PDF", true},
        {"[GAUGES.PDF]", true},
        {"GAUGES.PDF\xA0- Viewer", true},
        // Found past an occurrence inside another name.
        {"MYGAUGES.PDF - " + path + "GAUGES.PDF", true},
        // Other files, whose names hold this one's.
        {"MYGAUGES.PDF - 1/1 (100 dpi)", false},
        {"OLD-GAUGES.PDF", false},
        {"OLD_GAUGES.PDF", false},
        {"X.GAUGES.PDF", false},
        {"\xC9GAUGES.PDF", false},
        {"GAUGES.PDF.BAK", false},
        {"GAUGES.PDFX", false},
        {"GAUGES2.PDF", false},
        // The name without its extension, or the caption's parts, are not the document.
        {"GAUGES - Viewer", false},
        {"Document", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(TitleShowsDocument(c.title, "GAUGES - Document", "GAUGES.PDF"), c.shows);
    }
}

TEST(DocumentTitleTest, AnEmptyCaptionOrFileNameMatchesNothing) {
    EXPECT_FALSE(TitleShowsDocument("Orvane - Training", "", ""));
    EXPECT_FALSE(TitleShowsDocument("GAUGES.PDF", "", ""));
    EXPECT_TRUE(TitleShowsDocument("GAUGES.PDF", "", "gauges.pdf"));
    EXPECT_TRUE(TitleShowsDocument("Pump manual, part 2 (b).PDF - 1/3", "", "Pump manual, part 2 (b).PDF"));
}

}  // namespace
