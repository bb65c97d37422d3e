// orv-bmp DESCRIPTION OUTDIR: makes pictures, masks and cursors from a description, one per
// line (paths relative to OUTDIR, colours RRGGBB, '#' starts a comment):
//   picture PATH WIDTH HEIGHT BACK FORE    24-bit picture: BACK with a FORE disc in the middle
//   mask PATH WIDTH HEIGHT                 1-bit mask of that disc: black on it, white around
//   cursor PATH SIZE COLOUR HOTX HOTY      cursor: a COLOUR arrow, see-through around it
//   digits PATH WIDTH HEIGHT BACK FORE     a numeric display's digit set beside PATH (D.BMP):
//                                          D0..D9, D# (point), D- (minus) and D itself (blank)
//   bands PATH WIDTH HEIGHT h|v COLOUR...  24-bit flag of equal bands, top to bottom (h) or
//                                          left to right (v)
//   cross PATH WIDTH HEIGHT BACK FORE      24-bit flag: BACK with a FORE cross through it
//   sign PATH SIDE BACK FORE MARK KIND     24-bit message-box sign on BACK: a FORE disc with a
//                                          MARK question mark, cross or "i" (KIND question,
//                                          cross, information), or a FORE triangle with a
//                                          MARK exclamation mark (exclamation)
// Flags have a one-pixel grey frame: a menu takes the bottom-left pixel's colour as
// see-through, and that must not be a colour of the flag.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/bmp/bmp_writer.h"
#include "tools/bmp/sign_picture.h"
#include "tools/common/maker_files.h"

namespace {

using tools::bmp::Colour;

bool ParseColour(const std::string& text, Colour& colour) {
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    const unsigned long value = std::stoul(text, nullptr, 16);
    colour = Colour{uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    return true;
}

bool InDisc(int x, int y, int width, int height) {
    // An ellipse inset by an eighth of each side, so the mask shows a visible edge.
    const double rx = width * 0.375;
    const double ry = height * 0.375;
    const double dx = (x + 0.5 - width / 2.0) / rx;
    const double dy = (y + 0.5 - height / 2.0) / ry;
    return dx * dx + dy * dy <= 1.0;
}

std::vector<uint8_t> Picture(int width, int height, Colour back, Colour fore) {
    tools::bmp::RgbImage image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.Pixels.push_back(InDisc(x, y, width, height) ? fore : back);
    return tools::bmp::EncodeRgb(image);
}

std::vector<uint8_t> Mask(int width, int height) {
    tools::bmp::IndexedImage image{width, height, {Colour{0, 0, 0}, Colour{255, 255, 255}}, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.Pixels.push_back(InDisc(x, y, width, height) ? 0 : 1);
    return tools::bmp::EncodeIndexed(image, 1);
}

// Colours by position: the generators below stay within the writer's limits.
template <class ColourAt>
std::vector<uint8_t> Drawn(int width, int height, ColourAt colourAt) {
    if (width < 1 || height < 1 || width > tools::bmp::MaxSide || height > tools::bmp::MaxSide ||
        int64_t(width) * height > tools::bmp::MaxPixels)
        return {};
    tools::bmp::RgbImage image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.Pixels.push_back(colourAt(x, y));
    return tools::bmp::EncodeRgb(image);
}

template <class ColourAt>
std::vector<uint8_t> Flag(int width, int height, ColourAt colourAt) {
    const Colour frame{96, 96, 96};
    return Drawn(width, height, [&](int x, int y) {
        return x == 0 || y == 0 || x == width - 1 || y == height - 1 ? frame : colourAt(x, y);
    });
}

std::vector<uint8_t> Bands(int width, int height, bool across, const std::vector<Colour>& colours) {
    const int64_t n = static_cast<int64_t>(colours.size());
    return Flag(width, height,
                [&](int x, int y) { return colours[static_cast<size_t>(across ? y * n / height : x * n / width)]; });
}

std::vector<uint8_t> Cross(int width, int height, Colour back, Colour fore) {
    const int half = std::max(1, std::min(width, height) / 10);
    return Flag(width, height, [&](int x, int y) {
        return std::abs(x - width / 2) < half || std::abs(y - height / 2) < half ? fore : back;
    });
}

std::vector<uint8_t> Cursor(int size, Colour colour, int hotX, int hotY) {
    const Colour clear{255, 0, 255};
    const Colour see = colour == clear ? Colour{0, 0, 0} : clear;
    tools::bmp::RgbImage image{size, size, {}};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) image.Pixels.push_back(x <= y && x + y < size * 3 / 2 ? colour : see);
    return tools::bmp::EncodeCursor(image, see, hotX, hotY);
}

// Seven-segment digits: segments a..g as bits 0..6.
constexpr uint8_t SegmentsOf[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
constexpr uint8_t MinusSegments = 0x40;

bool OnSegment(uint8_t segments, int x, int y, int width, int height) {
    const int t = std::max(2, width / 6);
    const int left = t, right = width - t, top = t, bottom = height - t, middle = height / 2;
    const bool across = x >= left && x < right;
    const bool upper = y >= top && y < middle;
    const bool lower = y >= middle && y < bottom;
    const bool bits[7] = {across && y >= top - t / 2 && y < top + t / 2 + 1,
                          upper && x >= right - t && x < right,
                          lower && x >= right - t && x < right,
                          across && y >= bottom - t && y < bottom,
                          lower && x >= left && x < left + t,
                          upper && x >= left && x < left + t,
                          across && y >= middle - t / 2 && y < middle + t / 2 + 1};
    for (int s = 0; s < 7; ++s)
        if ((segments >> s & 1) != 0 && bits[s]) return true;
    return false;
}

// One character of the set: '0'..'9', '#' (the decimal point, a narrow picture), '-', or ' '.
std::vector<uint8_t> Digit(char character, int width, int height, Colour back, Colour fore) {
    const int w = character == '#' ? std::max(4, width / 3) : width;
    tools::bmp::RgbImage image{w, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < w; ++x) {
            bool on = false;
            if (character >= '0' && character <= '9')
                on = OnSegment(SegmentsOf[character - '0'], x, y, w, height);
            else if (character == '-')
                on = OnSegment(MinusSegments, x, y, w, height);
            else if (character == '#')
                on = x >= w / 4 && x < w * 3 / 4 && y >= height - w && y < height - w / 4;
            image.Pixels.push_back(on ? fore : back);
        }
    return tools::bmp::EncodeRgb(image);
}

// The digit set's files beside the base path: "D.BMP" gives D0.BMP .. D-.BMP and D.BMP.
std::string DigitPath(const std::string& base, char character) {
    const size_t dot = base.rfind('.');
    const std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : base.substr(dot);
    return character == ' ' ? base : stem + character + extension;
}

// Why a picture of these sides cannot be made, or empty: the program loads none larger.
std::string SizeFault(int width, int height) {
    if (width >= 1 && height >= 1 && width <= tools::bmp::MaxSide && height <= tools::bmp::MaxSide &&
        int64_t(width) * height <= tools::bmp::MaxPixels)
        return {};
    return "size " + std::to_string(width) + " x " + std::to_string(height) + " is outside the pictures the program " +
           "loads: sides of 1 to " + std::to_string(tools::bmp::MaxSide) + ", at most " +
           std::to_string(tools::bmp::MaxPixels) + " pixels";
}

// One file to draw once the whole description has been read.
struct Output {
    std::string path;
    std::function<std::vector<uint8_t>()> draw;
};

// The numbers and colours that follow the path, all of them.
struct Fields {
    std::vector<std::string> words;

    bool Number(size_t at, int& value) const {
        long long parsed = 0;
        if (at >= words.size() || !maker::ParseInteger(words[at], INT32_MIN, INT32_MAX, parsed)) return false;
        value = static_cast<int>(parsed);
        return true;
    }
    bool ColourAt(size_t at, Colour& colour) const { return at < words.size() && ParseColour(words[at], colour); }
};

bool IsColourField(std::string_view name) {
    return name == "BACK" || name == "FORE" || name == "MARK" || name == "COLOUR";
}

// What is wrong with the values after the path, by the names of the line's form
// ("WIDTH HEIGHT BACK FORE"), or empty: their count, then each number and colour. A name
// in lower case or with '|' is a word that the kind checks itself.
std::string FieldFault(const std::string& kind, const std::vector<std::string>& form, const Fields& f) {
    std::string expected = kind + " PATH";
    for (const std::string& name : form) expected += " " + name;
    if (f.words.size() != form.size())
        return "expected: " + expected + " (" + std::to_string(form.size()) + " values after the path, not " +
               std::to_string(f.words.size()) + ")";
    for (size_t at = 0; at < form.size(); ++at) {
        const std::string& name = form[at];
        const std::string given = "\"" + f.words[at] + "\"";
        Colour colour;
        int number = 0;
        if (IsColourField(name) && !f.ColourAt(at, colour))
            return name + ": " + given + " is not a colour of six hex digits RRGGBB (" + expected + ")";
        if (!IsColourField(name) && name.find_first_of("|abcdefghijklmnopqrstuvwxyz") == std::string::npos &&
            !f.Number(at, number))
            return name + ": " + maker::NumberFault(f.words[at]) + " (" + expected + ")";
    }
    return {};
}

// The sign a "sign" line asks for; false with the reason when the line is bad.
bool PlanSign(const std::string& path, const Fields& f, std::vector<Output>& outputs, std::string& error) {
    int side = 0;
    Colour back, fore, mark;
    error = FieldFault("sign", {"SIDE", "BACK", "FORE", "MARK", "question|exclamation|cross|information"}, f);
    if (!error.empty()) return false;
    const std::optional<tools::bmp::SignMark> sign = tools::bmp::SignMarkNamed(f.words[4]);
    if (!sign) {
        error = "the sign's kind is question, exclamation, cross or information, not " + f.words[4];
        return false;
    }
    f.Number(0, side);
    f.ColourAt(1, back);
    f.ColourAt(2, fore);
    f.ColourAt(3, mark);
    if (side < tools::bmp::MinSignSide || side > tools::bmp::MaxSignSide) {
        error = "a sign's side is " + std::to_string(tools::bmp::MinSignSide) + " to " +
                std::to_string(tools::bmp::MaxSignSide) + ", not " + std::to_string(side);
        return false;
    }
    outputs.push_back(
        {path, [=] { return tools::bmp::EncodeRgb(tools::bmp::DrawSign(side, back, fore, mark, *sign)); }});
    return true;
}

// The cursor a "cursor" line asks for; false with the reason when the line is bad.
bool PlanCursor(const std::string& path, const Fields& f, std::vector<Output>& outputs, std::string& error) {
    int size = 0, hotX = 0, hotY = 0;
    Colour colour;
    error = FieldFault("cursor", {"SIZE", "COLOUR", "HOTX", "HOTY"}, f);
    if (!error.empty()) return false;
    f.Number(0, size);
    f.ColourAt(1, colour);
    f.Number(2, hotX);
    f.Number(3, hotY);
    if (size < 1 || size > 256) {
        error = "a cursor's size is 1 to 256, not " + std::to_string(size);
        return false;
    }
    if (hotX < 0 || hotY < 0 || hotX >= size || hotY >= size) {
        error = "the hot spot " + std::to_string(hotX) + "," + std::to_string(hotY) + " lies outside the cursor";
        return false;
    }
    outputs.push_back({path, [=] { return Cursor(size, colour, hotX, hotY); }});
    return true;
}

// The files one description line makes; false with the reason when the line is bad.
bool Plan(const std::string& kind, const std::string& path, const Fields& f, std::vector<Output>& outputs,
          std::string& error) {
    if (kind == "sign") return PlanSign(path, f, outputs, error);
    if (kind == "cursor") return PlanCursor(path, f, outputs, error);
    int width = 0;
    int height = 0;
    Colour back, fore;
    const size_t count = f.words.size();
    if (kind == "picture" || kind == "cross" || kind == "digits" || kind == "mask" || kind == "bands") {
        std::vector<std::string> form = {"WIDTH", "HEIGHT"};
        if (kind == "bands") {
            // As many colours as the line gives, one at least.
            form.push_back("h|v");
            for (size_t at = 3; at < std::max<size_t>(count, 4); ++at) form.push_back("COLOUR");
        } else if (kind != "mask") {
            form.insert(form.end(), {"BACK", "FORE"});
        }
        error = FieldFault(kind, form, f);
        if (!error.empty()) return false;
        f.Number(0, width);
        f.Number(1, height);
        f.ColourAt(2, back);
        f.ColourAt(3, fore);
    } else {
        error = "unknown kind " + kind + " (picture, mask, cursor, digits, bands, cross or sign)";
        return false;
    }
    error = SizeFault(width, height);
    if (kind == "digits" && error.empty() && (width < 4 || height < 8)) error = "a digit set is at least 4 x 8";
    if (!error.empty()) return false;
    if (kind == "picture") {
        outputs.push_back({path, [=] { return Picture(width, height, back, fore); }});
    } else if (kind == "mask") {
        outputs.push_back({path, [=] { return Mask(width, height); }});
    } else if (kind == "cross") {
        outputs.push_back({path, [=] { return Cross(width, height, back, fore); }});
    } else if (kind == "digits") {
        for (char character : std::string("0123456789#- "))
            outputs.push_back(
                {DigitPath(path, character), [=] { return Digit(character, width, height, back, fore); }});
    } else {
        const std::string direction = f.words[2];
        std::vector<Colour> colours(count - 3);
        for (size_t at = 3; at < count; ++at) f.ColourAt(at, colours[at - 3]);
        if (direction != "h" && direction != "v") {
            error = "the bands run h (top to bottom) or v (left to right), not " + direction;
            return false;
        }
        outputs.push_back({path, [=] { return Bands(width, height, direction == "h", colours); }});
    }
    return true;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

constexpr const char* Usage = "usage: orv-bmp DESCRIPTION OUTDIR\n"
                              "DESCRIPTION, one file a line (paths inside OUTDIR, colours RRGGBB, '#' a comment):\n"
                              "  picture PATH WIDTH HEIGHT BACK FORE   a 24-bit picture: a FORE disc on BACK\n"
                              "  mask PATH WIDTH HEIGHT                the 1-bit mask of that disc\n"
                              "  cursor PATH SIZE COLOUR HOTX HOTY     a cursor (SIZE 1..256)\n"
                              "  digits PATH WIDTH HEIGHT BACK FORE    a numeric display's digit set beside PATH\n"
                              "  bands PATH WIDTH HEIGHT h|v COLOUR... a flag of bands; cross PATH W H BACK FORE\n"
                              "  sign PATH SIDE BACK FORE MARK KIND   a message-box sign (KIND question, exclamation,\n"
                              "                                       cross or information), SIDE 8..256\n"
                              "Sides 1..32767 and at most 67108864 pixels, as the program loads them. In a PATH, '\\'\n"
                              "and '/' both separate folders, as in the program's names.\n"
                              "The formats: docs/authoring.md.\n";

// A comment that begins with what reads as a colour written #RRGGBB: the colour, or empty.
std::string ColourInComment(std::string_view comment) {
    const size_t end = comment.find_first_of(" \t\r", 1);
    const std::string_view word = comment.substr(0, end);
    if (word.size() != 7 || word.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string_view::npos) return {};
    return std::string(word);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return maker::ShowUsage(Usage, maker::AsksForHelp(argc, argv));
    std::string description;
    std::string error;
    if (!maker::ReadSource(argv[1], description, error)) return maker::Refuse("orv-bmp", error);
    if (const int bad = maker::PrepareUtf8Source(description, error); bad != 0)
        return maker::RefuseLine(argv[1], bad, error);
    // Every line is checked before the first file is drawn, so a refused description writes nothing.
    std::vector<Output> outputs;
    std::istringstream lines(description);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        const size_t comment = line.find('#');
        if (comment != std::string::npos) {
            if (const std::string colour = ColourInComment(std::string_view(line).substr(comment)); !colour.empty())
                return maker::RefuseLine(argv[1], number,
                                         "\"" + colour + "\": a colour is written RRGGBB, without '#', which starts " +
                                             "a comment: write " + colour.substr(1));
            line.erase(comment);
        }
        std::istringstream words(line);
        std::string kind;
        std::string path;
        if (!(words >> kind)) continue;
        if (!(words >> path) || !maker::StaysInside(path))
            error = "expected a path inside the output folder";
        else if (!IsAscii(path))
            // The program asks for a file by the Windows-1252 bytes of its name.
            error = "the path " + path + " is not plain ASCII: the program would never find a file of this name";
        Fields fields;
        for (std::string word; words >> word;) fields.words.push_back(word);
        if (!error.empty() || !Plan(kind, path, fields, outputs, error))
            return maker::RefuseLine(argv[1], number, error);
    }
    const std::filesystem::path outDir = argv[2];
    for (const Output& output : outputs) {
        const std::vector<uint8_t> bytes = output.draw();
        const std::string target = (outDir / output.path).string();
        // The checks above admit only what the writers make; an empty file would hide a fault.
        if (bytes.empty()) return maker::Refuse("orv-bmp", "cannot draw " + target);
        if (!maker::WriteOutput(target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                error))
            return maker::Refuse("orv-bmp", error);
    }
    return 0;
}
