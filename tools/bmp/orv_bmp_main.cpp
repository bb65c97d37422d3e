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
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/bmp/bmp_writer.h"
#include "tools/bmp/sign_picture.h"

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

// Bytes for one description line; empty with a reason when the line is bad.
std::vector<uint8_t> Make(std::istringstream& words, const std::string& kind, std::string& error) {
    int width = 0;
    int height = 0;
    std::string first;
    std::string second;
    if (kind == "picture") {
        Colour back, fore;
        if (!(words >> width >> height >> first >> second) || !ParseColour(first, back) || !ParseColour(second, fore)) {
            error = "expected: picture PATH WIDTH HEIGHT BACK FORE";
            return {};
        }
        return Picture(width, height, back, fore);
    }
    if (kind == "mask") {
        if (!(words >> width >> height)) {
            error = "expected: mask PATH WIDTH HEIGHT";
            return {};
        }
        return Mask(width, height);
    }
    if (kind == "cursor") {
        Colour colour;
        int hotX = 0;
        int hotY = 0;
        if (!(words >> width >> first >> hotX >> hotY) || !ParseColour(first, colour)) {
            error = "expected: cursor PATH SIZE COLOUR HOTX HOTY";
            return {};
        }
        return Cursor(width, colour, hotX, hotY);
    }
    if (kind == "bands") {
        std::string direction;
        std::vector<Colour> colours;
        bool readable = words >> width >> height >> direction && (direction == "h" || direction == "v");
        for (Colour colour; readable && words >> first;) {
            readable = ParseColour(first, colour);
            colours.push_back(colour);
        }
        if (!readable || colours.empty()) {
            error = "expected: bands PATH WIDTH HEIGHT h|v COLOUR...";
            return {};
        }
        return Bands(width, height, direction == "h", colours);
    }
    if (kind == "cross") {
        Colour back, fore;
        if (!(words >> width >> height >> first >> second) || !ParseColour(first, back) || !ParseColour(second, fore)) {
            error = "expected: cross PATH WIDTH HEIGHT BACK FORE";
            return {};
        }
        return Cross(width, height, back, fore);
    }
    if (kind == "sign") {
        Colour back, fore, mark;
        std::string third, name;
        const bool readable = words >> width >> first >> second >> third >> name && ParseColour(first, back) &&
                              ParseColour(second, fore) && ParseColour(third, mark);
        const std::optional<tools::bmp::SignMark> sign = tools::bmp::SignMarkNamed(name);
        if (!readable || !sign) {
            error = "expected: sign PATH SIDE BACK FORE MARK question|exclamation|cross|information";
            return {};
        }
        return tools::bmp::EncodeRgb(tools::bmp::DrawSign(width, back, fore, mark, *sign));
    }
    error = "unknown kind " + kind;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: orv-bmp DESCRIPTION OUTDIR\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "orv-bmp: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::filesystem::path outDir = argv[2];
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t comment = line.find('#');
        if (comment != std::string::npos) line.erase(comment);
        std::istringstream words(line);
        std::string kind;
        std::string path;
        if (!(words >> kind)) continue;
        std::string error;
        if (!(words >> path) || path.find("..") != std::string::npos || path.front() == '/')
            error = "expected a path inside the output folder";
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        if (error.empty() && kind == "digits") {
            int width = 0, height = 0;
            std::string first, second;
            Colour back, fore;
            if (!(words >> width >> height >> first >> second) || !ParseColour(first, back) ||
                !ParseColour(second, fore) || width < 4 || height < 8) {
                error = "expected: digits PATH WIDTH HEIGHT BACK FORE";
            } else {
                for (char character : std::string("0123456789#- "))
                    files.emplace_back(DigitPath(path, character), Digit(character, width, height, back, fore));
            }
        } else if (error.empty()) {
            files.emplace_back(path, Make(words, kind, error));
        }
        for (const auto& [file, bytes] : files) {
            if (bytes.empty()) {
                error = error.empty() ? "sizes out of range" : error;
                break;
            }
            const std::filesystem::path target = outDir / file;
            std::error_code ignored;
            std::filesystem::create_directories(target.parent_path(), ignored);
            if (!tools::bmp::WriteFile(target.string(), bytes)) {
                std::fprintf(stderr, "orv-bmp: cannot write %s\n", target.string().c_str());
                return 1;
            }
        }
        if (files.empty() || !error.empty()) {
            std::fprintf(stderr, "%s:%d: %s\n", argv[1], number, error.empty() ? "sizes out of range" : error.c_str());
            return 1;
        }
    }
    return 0;
}
