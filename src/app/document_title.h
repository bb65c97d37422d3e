// How a viewer's window shows a question's document in its title. Viewers differ: some show
// the document's own title (which the product gives COMMON message 54 with the document's
// name), some the file name or its whole path, each with their own additions around it.
#pragma once

#include <string>
#include <string_view>

// The text with its ASCII letters in lower case, as titles are compared.
std::string LowerText(std::string_view text);

// True when the title holds the caption, ignoring case, or the file name (NAME.PDF) as a
// whole word, ignoring case: the characters beside it cannot belong to a file name, so
// "MSG/GB/COMMON/SI/GAUGES.PDF" shows GAUGES.PDF and "MYGAUGES.PDF" does not. An empty
// caption or file name matches nothing.
bool TitleShowsDocument(std::string_view title, std::string_view caption, std::string_view fileName);
