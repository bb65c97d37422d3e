/*
 * Paints a small square RGB picture by testing sample points against shapes given as formulas on
 * the unit square, so one set of numbers serves every side length. DrawSign maps each sample to
 * that square, finds how deep it lies in the triangle or disc, and lets InMark choose the mark
 * test for the kind. The samples of a pixel are then averaged into its colour. Nothing is kept
 * between calls; SignMarkNamed turns a word into the kind DrawSign takes.
 */
#include "tools/bmp/sign_picture.h"

#include <algorithm>
#include <cmath>

namespace tools::bmp {

namespace {

// Shapes are laid out on a unit square, y downwards.
constexpr double DiscRadius = 0.46;
// Measured inwards from the shape's edge: on the disc, samples more than 0.415 and up to 0.46 from
// the centre fall in the rim.
constexpr double RimWidth = 0.045;
constexpr int Samples = 4;  // per axis and pixel

struct Point {
    double X;
    double Y;
};

double Distance(Point a, Point b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

double DistanceToSegment(Point p, Point a, Point b) {
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    // t is how far from a to b the nearest point lies; clamping it to 0..1 gives a stroke round
    // ends. a and b must differ, or this divides by zero.
    const double t = std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return Distance(p, Point{a.X + t * dx, a.Y + t * dy});
}

// The triangle's corners, top first, then the signed distance inside it (negative outside).
constexpr Point Top{0.5, 0.05};
constexpr Point Right{0.97, 0.92};
constexpr Point Left{0.03, 0.92};

double InsideTriangle(Point p) {
    double inside = 1.0;
    for (const auto& [a, b] : {std::pair{Top, Right}, std::pair{Right, Left}, std::pair{Left, Top}}) {
        // The corners run clockwise on screen, so the inside is to the right of each edge.
        const double length = Distance(a, b);
        // The cross product over the edge's length is the distance from the edge's line. At (0.5,
        // 0.5) the slanted edges give about 0.214 and the bottom one 0.42, so the smallest, 0.214,
        // is the depth.
        const double cross = ((b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X)) / length;
        inside = std::min(inside, cross);
    }
    return inside;
}

bool InQuestionMark(Point p) {
    constexpr Point centre{0.5, 0.36};
    constexpr double radius = 0.16, half = 0.055;
    // As y runs downwards, negative angles lie above the centre. The limit of 1.05 radians, about
    // 60 degrees below the right, leaves the ring open from there round the bottom to the left.
    const double angle = std::atan2(p.Y - centre.Y, p.X - centre.X);
    // The hook: from the left, over the top, down to the lower right.
    const bool onRing = std::abs(Distance(p, centre) - radius) < half && angle <= 1.05;
    const Point hookEnd{centre.X + radius * std::cos(1.05), centre.Y + radius * std::sin(1.05)};
    const Point neck{0.5, 0.6};
    const bool onStem = DistanceToSegment(p, hookEnd, neck) < half || DistanceToSegment(p, neck, {0.5, 0.64}) < half;
    return onRing || onStem || Distance(p, {0.5, 0.77}) < 0.065;
}

bool InExclamationMark(Point p) {
    if (Distance(p, {0.5, 0.8}) < 0.06) return true;
    if (p.Y < 0.33 || p.Y > 0.67) return false;
    // The half width is 0.065 at y 0.33, 0.05 at y 0.5 and 0.035 at y 0.67.
    const double halfWidth = 0.065 - 0.03 * (p.Y - 0.33) / 0.34;  // narrowing downwards
    return std::abs(p.X - 0.5) < halfWidth;
}

bool InCross(Point p) {
    constexpr double reach = 0.2, half = 0.065;
    return DistanceToSegment(p, {0.5 - reach, 0.5 - reach}, {0.5 + reach, 0.5 + reach}) < half ||
           DistanceToSegment(p, {0.5 - reach, 0.5 + reach}, {0.5 + reach, 0.5 - reach}) < half;
}

bool InInformationMark(Point p) {
    if (Distance(p, {0.5, 0.27}) < 0.075) return true;
    const bool stem = std::abs(p.X - 0.5) < 0.06 && p.Y > 0.4 && p.Y < 0.76;
    // The foot begins at 0.7, above the stem's end at 0.76, so the two join without a gap.
    const bool foot = std::abs(p.X - 0.5) < 0.13 && p.Y >= 0.7 && p.Y < 0.77;
    return stem || foot;
}

bool InMark(Point p, SignMark kind) {
    switch (kind) {
    case SignMark::Question: return InQuestionMark(p);
    case SignMark::Exclamation: return InExclamationMark(p);
    case SignMark::Cross: return InCross(p);
    case SignMark::Information: return InInformationMark(p);
    }
    return false;
}

Colour Darker(Colour c) { return Colour{uint8_t(c.Red * 3 / 5), uint8_t(c.Green * 3 / 5), uint8_t(c.Blue * 3 / 5)}; }

}  // namespace

std::optional<SignMark> SignMarkNamed(std::string_view name) {
    if (name == "question") return SignMark::Question;
    if (name == "exclamation") return SignMark::Exclamation;
    if (name == "cross") return SignMark::Cross;
    if (name == "information") return SignMark::Information;
    return std::nullopt;
}

RgbImage DrawSign(int side, Colour back, Colour fore, Colour mark, SignMark kind) {
    if (side < MinSignSide || side > MaxSignSide) return {};
    const Colour rim = Darker(fore);
    RgbImage image{side, side, {}};
    image.Pixels.reserve(static_cast<size_t>(side) * side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // covered is counted apart from the sums because rounding can hide a sample: fifteen
            // at 255 and one at 248 average to 255 again.
            int red = 0, green = 0, blue = 0, covered = 0;
            for (int sy = 0; sy < Samples; ++sy) {
                for (int sx = 0; sx < Samples; ++sx) {
                    const Point p{(x + (sx + 0.5) / Samples) / side, (y + (sy + 0.5) / Samples) / side};
                    const double inside =
                        kind == SignMark::Exclamation ? InsideTriangle(p) : DiscRadius - Distance(p, {0.5, 0.5});
                    Colour c = back;
                    if (inside >= 0) {
                        ++covered;
                        // The mark wins over the rim, and the rim over the fore colour; a sample
                        // outside the shape never reaches the mark test.
                        c = InMark(p, kind) ? mark : inside < RimWidth ? rim : fore;
                    }
                    red += c.Red;
                    green += c.Green;
                    blue += c.Blue;
                }
            }
            constexpr int n = Samples * Samples;
            // Adding n / 2, here 8, rounds to the nearest value; sixteen samples of 255 give 4088
            // / 16 = 255, so a channel can't overflow.
            Colour shown{uint8_t((red + n / 2) / n), uint8_t((green + n / 2) / n), uint8_t((blue + n / 2) / n)};
            // A pixel the shape touches must not turn see-through.
            if (covered > 0 && shown == back) shown = rim;
            image.Pixels.push_back(shown);
        }
    }
    return image;
}

}  // namespace tools::bmp
