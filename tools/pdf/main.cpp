// orv-pdf [--title TITLE] TEXT OUT.PDF: a text file (UTF-8; its first line the title) as a
// PDF document; TITLE, when given, is the one its viewer shows in its window's title. A line
// that is not UTF-8, or holds a character Windows-1252 has not, is reported as
// "TEXT:LINE: reason" and nothing is written.
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/text.h"
#include "platform/runtime/text_pieces.h"
#include "tools/common/maker_files.h"
#include "tools/pdf/pdf_writer.h"

namespace {

constexpr const char* Usage = "usage: orv-pdf [--title TITLE] TEXT OUT.PDF\n"
                              "TEXT: UTF-8 lines (characters of cp1252); the first is the title, the others\n"
                              "the document's lines, 46 a page. TITLE (UTF-8): the title its viewer shows,\n"
                              "which a question's document needs (COMMON message 54). The documents a product\n"
                              "has: docs/authoring.md.\n";

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

int main(int argc, char** argv) {
    const bool help = maker::AsksForHelp(argc, argv);
    std::string title;
    if (argc == 5 && std::string(argv[1]) == "--title") {
        title = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc != 3 || help) return maker::ShowUsage(Usage, help);
    std::string error;
    std::string storedTitle;
    if (maker::FirstNonUtf8Line(title) != 0) return maker::Refuse("orv-pdf", "the title is not UTF-8");
    if (!maker::ToCp1252(title, storedTitle, error)) return maker::Refuse("orv-pdf", "the title: " + error);
    std::string text;
    if (!maker::ReadSource(argv[1], text, error)) return maker::Refuse("orv-pdf", error);
    if (const int bad = maker::PrepareUtf8Source(text, error); bad != 0) return maker::RefuseLine(argv[1], bad, error);
    if (const int foreign = maker::FirstLineOutsideCp1252(text, error); foreign != 0)
        return maker::RefuseLine(argv[1], foreign, error);
    if (IsBlank(text))
        return maker::RefuseLine(argv[1], 1,
                                 "the document is empty: its first line is its title, the lines after it "
                                 "its text");
    std::vector<std::string> lines = rt::SplitLines(text);
    for (std::string& line : lines) line = rt::Utf8ToCp1252(line);
    if (!maker::WriteOutput(argv[2], tools::pdf::MakeTextDocument(lines, storedTitle), error))
        return maker::Refuse("orv-pdf", error);
    return 0;
}
