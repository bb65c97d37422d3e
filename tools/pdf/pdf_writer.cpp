/*
 * Builds a whole PDF 1.4 file in memory. The bodies of the objects are gathered first, in an order
 * that fixes their numbers: catalog, page tree and font are 1 to 3, each page then adds its
 * content stream and its page object, and the title's information object comes last. Only then are
 * they written out, while their byte offsets are noted for the cross-reference table. Page lines
 * stay cp1252 bytes, as the font's encoding expects, and the window title becomes UTF-16.
 */
#include "tools/pdf/pdf_writer.h"

#include <algorithm>
#include <cstdio>

#include "platform/runtime/text.h"

namespace tools::pdf {

namespace {

// Tied to the spacing in PageContent: on the first page the baselines run from 770 down to 770 -
// 32 - 44 * 16 = 34, so a few more lines would leave the page.
constexpr size_t LinesPerPage = 46;
constexpr int PageWidth = 595;
constexpr int PageHeight = 842;

// A PDF literal string: the bytes with '(', ')' and '\' escaped.
std::string Literal(const std::string& text) {
    std::string out = "(";
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        if (c == '\r' || c == '\n') continue;
        out += c;
    }
    return out + ")";
}

// A PDF text string in UTF-16BE with its byte order mark, written in hex: every cp1252
// character reads the same in any viewer.
std::string TextString(const std::string& cp1252) {
    const std::string utf8 = rt::Cp1252ToUtf8(cp1252);
    std::string out = "<FEFF";
    // cp1252 maps into the first plane, so its UTF-8 holds sequences of one to three bytes.
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        // Keeps the lead byte's payload, to which each further byte adds six bits: E2 82 AC (the
        // euro sign) gives 2, then 0x82, then 0x20AC, written as "20AC".
        unsigned unit = length == 1 ? lead : length == 2 ? lead & 0x1Fu : lead & 0x0Fu;
        for (size_t k = 1; k < length; ++k) unit = (unit << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        char hex[5];
        std::snprintf(hex, sizeof hex, "%04X", unit);
        out += hex;
        i += length;
    }
    return out + ">";
}

std::string PageContent(const std::vector<std::string>& lines, size_t from, size_t to) {
    std::string content = "BT\n";
    int y = PageHeight - 72;
    for (size_t i = from; i < to; ++i) {
        // The index counts through the whole document, so later pages start with an ordinary line.
        const bool title = i == 0;
        content += std::string(title ? "/F1 20 Tf" : "/F1 12 Tf") + " 1 0 0 1 64 " + std::to_string(y) + " Tm " +
                   Literal(lines[i]) + " Tj\n";
        y -= title ? 32 : 16;
    }
    return content + "ET\n";
}

}  // namespace

std::string MakeTextDocument(const std::vector<std::string>& lines, const std::string& title) {
    std::vector<std::string> objects;  // bodies of objects 1, 2, ...
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("");  // the page tree, once the pages are known
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    std::string kids;
    size_t pages = 0;
    // The second condition gives an empty document one blank page.
    for (size_t from = 0; from < lines.size() || pages == 0; from += LinesPerPage) {
        const size_t to = std::min(lines.size(), from + LinesPerPage);
        const std::string content = PageContent(lines, from, to);
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
        // Numbers start at 1, so the size after a push is the number of the object just pushed:
        // the first page has content 4 and page 5, the second 6 and 7.
        const size_t contentNumber = objects.size();
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(PageWidth) + " " +
                          std::to_string(PageHeight) + "] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                          std::to_string(contentNumber) + " 0 R >>");
        kids += std::to_string(objects.size()) + " 0 R ";
        ++pages;
        if (to == lines.size()) break;
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    std::string info;
    if (!title.empty()) {
        objects.push_back("<< /Title " + TextString(title) + " >>");
        info = " /Info " + std::to_string(objects.size()) + " 0 R";
    }

    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t table = out.size();
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char entry[24];
        // Each entry must be exactly 20 bytes, the blank before the line feed included, because
        // readers find an object's entry by multiplying.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        out += entry;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" + info + " >>\nstartxref\n" +
           std::to_string(table) + "\n%%EOF\n";
    return out;
}

}  // namespace tools::pdf
