// orv-pdf TEXT OUT.PDF: a text file (UTF-8; its first line the title) as a PDF document.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/text.h"
#include "tools/pdf/pdf_writer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: orv-pdf TEXT OUT.PDF\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "orv-pdf: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(rt::Utf8ToCp1252(line));
    }
    const std::string bytes = tools::pdf::MakeTextDocument(lines);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "orv-pdf: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
