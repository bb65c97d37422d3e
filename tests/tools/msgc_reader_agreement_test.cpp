// Random and mutated catalogue sources through the writer and the program's catalogue reader:
// every text the writer accepts reads back byte for byte, and shows as its parts show alone,
// each inclusion as the reader shows the included message, each argument, conversion line
// and message of another catalogue as the program puts it in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/messages.h"
#include "platform/runtime/paths.h"
#include "support/temp_folder.h"
#include "tools/msgc/msgc_writer.h"

namespace {

// None of the texts the program puts in holds a '%', and each begins with a letter that
// follows '%' in a code.
const std::vector<std::string> Arguments = {"rA", "oB"};
const std::vector<std::string> Glossary = {"rank", "1 bar", "# of", "[x]", "oil"};
// Line 0 of each conversion message, the one the reader puts in by default.
const std::vector<std::string> UnitLines = {"rbar", "1 psi"};

const std::vector<std::string> Pieces = {
    "Pressure 100%",
    "ready",
    "1 bar",
    "# of tests",
    " ",
    "r",
    "o",
    "[",
    "]",
    "x",
    "%",
    "%r",
    "%o",
    "%[",
    "%]",
    "%$[Arial]",
    "%1",
    "%2",
    "%#[UNITS 0]",
    "%#[UNITS 1]",
    "%@[0]",
    "%@[1]",
    "%@[2]",
    "%@[3]",
    "%@[GLOSS 0]",
    "%@[GLOSS 2]",
    "%@[GLOSS 9]",
    "\n",
    "see ",
    "%#",
    "%@[",
    "%$[",
    "$[",
    "then ",
    "50%",
};

class Generator {
public:
    explicit Generator(uint32_t seed) : random_(seed) {}

    size_t Below(size_t n) { return random_() % n; }

    std::string Text() {
        std::string text;
        for (size_t n = Below(6); n > 0; --n) text += Pieces[Below(Pieces.size())];
        // A mutation: a character dropped, doubled or put in.
        if (!text.empty() && Below(3) == 0) {
            const size_t at = Below(text.size());
            switch (Below(3)) {
            case 0: text.erase(at, 1); break;
            case 1: text.insert(at, 1, text[at]); break;
            default: text.insert(at, 1, "%[]#@$r1 "[Below(9)]);
            }
        }
        return text;
    }

private:
    std::mt19937 random_;
};

// The source that gives these texts: every '#' escaped, so no line starts a message.
std::string SourceOf(const std::vector<std::string>& texts) {
    std::string source;
    for (size_t m = 0; m < texts.size(); ++m) {
        source += "#" + std::to_string(m) + "\n";
        for (const char c : texts[m]) source += c == '#' ? std::string("\\#") : std::string(1, c);
        source += "\n";
    }
    return source;
}

std::string Plain(std::string text) {
    TMessages scratch;
    scratch.ParseMarkup(text.data());
    text.resize(std::strlen(text.c_str()));
    return text;
}

std::string Listed(const std::vector<std::string>& texts, long long n) {
    return n >= 0 && n < static_cast<long long>(texts.size()) ? texts[static_cast<size_t>(n)] : "";
}

// What the brackets of an inclusion or a conversion hold: a name and a number, or a number
// alone (empty name).
struct Reference {
    std::string name;
    long long number = 0;
};

Reference Read(const std::string& inside) {
    std::istringstream words(inside);
    std::string first;
    std::string second;
    words >> first >> second;
    if (second.empty()) return {"", std::min<long long>(std::stoll(first), INT_MAX)};
    return {first, std::min<long long>(std::stoll(second), INT_MAX)};
}

int ArgumentNumber(char c) {
    const char* digits = "123456789ABCDEF";
    const char* found = c != '\0' ? std::strchr(digits, std::toupper(static_cast<unsigned char>(c))) : nullptr;
    return found != nullptr ? static_cast<int>(found - digits) + 1 : 0;
}

// What a run of the message's own text shows: the parts between its arguments and
// conversions each on its own, with what the program puts in for those.
std::string OwnTextShown(std::string_view text) {
    std::string shown;
    std::string part;
    for (size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '%' && ArgumentNumber(next) != 0) {
            shown += Plain(part) + Listed(Arguments, ArgumentNumber(next) - 1);
            part.clear();
            ++i;
        } else if (text[i] == '%' && next == '#') {
            const size_t close = text.find(']', i);
            const Reference ref = Read(std::string(text.substr(i + 3, close - i - 3)));
            shown += Plain(part) + (ref.name == "UNITS" ? Listed(UnitLines, ref.number) : "");
            part.clear();
            i = close;
        } else {
            part += text[i];
        }
    }
    return shown + Plain(part);
}

// What message m shows when each of its parts shows as it does alone.
std::string ShownInParts(TMessages& messages, const std::string& text, std::span<const MessageArg> args) {
    std::string shown;
    size_t from = 0;
    for (size_t at = text.find("%@["); at != std::string::npos; at = text.find("%@[", from)) {
        shown += OwnTextShown(std::string_view(text).substr(from, at - from));
        const size_t close = text.find(']', at);
        const Reference ref = Read(text.substr(at + 3, close - at - 3));
        if (ref.name == "GLOSS")
            shown += Listed(Glossary, ref.number);
        else if (ref.name.empty() && ref.number >= 0)
            shown += messages.Get(static_cast<unsigned>(ref.number), args);
        from = close + 1;
    }
    return shown + OwnTextShown(std::string_view(text).substr(from));
}

TEST(MsgcReaderAgreementTest, AcceptedTextsShowAsTheirPartsShowAlone) {
    orv_test::TempFolder temp;
    ASSERT_FALSE(temp.Host().empty());
    rt::SetProgramPath(temp.Host("orvane.exe"));
    rt::ResetAllowedRoots();
    msgc::CatalogueSpec gloss;
    gloss.texts = Glossary;
    temp.Write("MSG/GB/GLOSS.MSG", msgc::BuildCatalogue(gloss));
    msgc::CatalogueSpec units;
    units.texts = {UnitLines[0] + "\nother", UnitLines[1] + "\nother"};
    temp.Write("MSG/GB/UNITS.CNV", msgc::BuildCatalogue(units));
    const std::vector<MessageArg> args(Arguments.begin(), Arguments.end());

    Generator generator(45);
    int accepted = 0;
    int inclusions = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::string> texts(1 + generator.Below(4));
        for (std::string& text : texts) text = generator.Text();
        const std::string source = SourceOf(texts);
        SCOPED_TRACE(source);
        msgc::Source parsed;
        msgc::SourceError error;
        if (!msgc::ParseSource(source, parsed, error)) continue;
        ASSERT_EQ(parsed.texts, texts);
        ++accepted;
        msgc::CatalogueSpec spec;
        spec.texts = texts;
        temp.Write("MSG/GB/T.MSG", msgc::BuildCatalogue(spec));
        TMessages messages;
        ASSERT_TRUE(messages.Load(temp.Win("MSG/GB/T.MSG"), NumericKey));
        for (size_t m = 0; m < texts.size(); ++m) {
            SCOPED_TRACE("message #" + std::to_string(m));
            EXPECT_EQ(std::string(messages.GetRaw(static_cast<unsigned>(m))), texts[m]);
            const std::string expected = ShownInParts(messages, texts[m], args);
            EXPECT_EQ(std::string(messages.Get(static_cast<unsigned>(m), args)), expected);
            inclusions += texts[m].find("%@[") != std::string::npos ? 1 : 0;
        }
    }
    rt::SetProgramPath("");
    // The sources the writer takes must be enough, and hold enough inclusions, to mean something.
    EXPECT_GT(accepted, 300);
    EXPECT_GT(inclusions, 100);
}

}  // namespace
