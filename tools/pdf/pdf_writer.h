// Writes small text documents as PDF files (the help and question documents of a product).
#pragma once

#include <string>
#include <vector>

namespace tools::pdf {

// A4 pages of cp1252 lines in Helvetica, the first line as a larger title; a page break
// after every 46 lines. The bytes of the whole file; the same lines give the same bytes.
std::string MakeTextDocument(const std::vector<std::string>& lines);

}  // namespace tools::pdf
