// The worked product of docs/authoring.md as the guide prints it: every source it lists is
// the file of docs/example that the build makes the product from, so a reader who types the
// listings gets the product the suite runs.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The listings of the guide's worked product: a paragraph that begins with `NAME`: and the
// indented block after it, its indent removed; an elided listing ends in "...".
std::map<std::string, std::string> WorkedProductListings(const std::string& guide) {
    std::map<std::string, std::string> listings;
    std::istringstream lines(guide.substr(guide.find("## 10. A worked product")));
    std::string line, name, block;
    bool inBlock = false;
    const auto finish = [&] {
        while (block.size() >= 2 && block.ends_with("\n\n")) block.pop_back();
        if (!name.empty() && !block.empty()) listings[name] = block;
        name.clear();
        block.clear();
        inBlock = false;
    };
    while (std::getline(lines, line)) {
        if (line.starts_with("    ") && !name.empty()) {
            inBlock = true;
            block += line.substr(4) + "\n";
        } else if (line.empty()) {
            if (inBlock) block += "\n";
        } else {
            // A paragraph's later lines keep its name for the block that follows it.
            if (inBlock) finish();
            const size_t close = line.find("`:", 1);
            if (line.starts_with("`") && close != std::string::npos && line.find('`', 1) == close)
                name = line.substr(1, close - 1);
        }
    }
    finish();
    return listings;
}

// The file as the guide lists it: without its comment lines, except in a catalogue source,
// where '#' starts a message.
std::string AsListed(const std::string& name, const std::string& file) {
    if (name.starts_with("msg/")) return file;
    std::istringstream lines(file);
    std::string listed;
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with("#")) listed += line + "\n";
    return listed;
}

TEST(GuideListings, TheWorkedProductsSourcesAreTheExamplesFiles) {
    const std::map<std::string, std::string> listings =
        WorkedProductListings(ReadFile(std::string(ORV_SOURCE_DIR) + "/docs/authoring.md"));
    const std::vector<std::string> expected = {"PRODUCT.DAT", "lde/PUMP.lde", "msg/GB/STEP01.txt", "pictures.txt",
                                               "users.txt"};
    std::vector<std::string> found;
    for (const auto& [name, listing] : listings) found.push_back(name);
    EXPECT_EQ(found, expected);
    for (const auto& [name, listing] : listings) {
        SCOPED_TRACE(name);
        const std::string file = AsListed(name, ReadFile(std::string(ORV_SOURCE_DIR) + "/docs/example/" + name));
        if (listing.ends_with("...\n"))
            EXPECT_EQ(file.substr(0, listing.size() - 4), listing.substr(0, listing.size() - 4));
        else
            EXPECT_EQ(file, listing);
    }
}

}  // namespace
