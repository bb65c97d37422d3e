// Writes small text documents as PDF files (the help and question documents of a product).
#pragma once

#include <string>
#include <vector>

namespace tools::pdf {

// A4 pages of cp1252 lines in Helvetica, the first line as a larger title; a page break
// after every 46 lines. A title (cp1252) goes to the document information as /Title, which
// viewers show in their window's title. The bytes of the whole file; the same lines and
// title give the same bytes.
std::string MakeTextDocument(const std::vector<std::string>& lines, const std::string& title = "");

}  // namespace tools::pdf
