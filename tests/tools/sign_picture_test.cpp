// Message-box signs: each mark where a person looks for it, and see-through only around the
// shape.
#include "tools/bmp/sign_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tools::bmp::Colour;
using tools::bmp::SignMark;

// The three colours differ, so an exact match tells background, shape and mark apart.
constexpr Colour Back{240, 240, 240};
constexpr Colour Fore{32, 96, 224};
constexpr Colour Mark{255, 255, 255};
constexpr int Side = 64;

// Scales by 64 and cuts off the fraction: (0.5, 0.77) reads column 32, row 49. Both u and v must
// be at least 0 and below 1; u = 1 would give column 64, the first pixel of the next row.
Colour At(const tools::bmp::RgbImage& image, double u, double v) {
    const int x = static_cast<int>(u * Side), y = static_cast<int>(v * Side);
    return image.Pixels[static_cast<size_t>(y * Side + x)];
}

// Points on the unit square where the mark must show, and where the shape shows without it.
struct Probe {
    const char* name;
    SignMark kind;
    std::vector<std::pair<double, double>> onMark;
    std::vector<std::pair<double, double>> offMark;
};

TEST(SignPicture, EachMarkShowsWhereItIsLookedFor) {
    const Probe probes[] = {
        {"question",
         SignMark::Question,
         {{0.5, 0.2}, {0.34, 0.33}, {0.5, 0.62}, {0.5, 0.77}},
         {{0.36, 0.6}, {0.5, 0.36}, {0.62, 0.77}}},
        {"exclamation", SignMark::Exclamation, {{0.5, 0.4}, {0.5, 0.6}, {0.5, 0.8}}, {{0.5, 0.72}, {0.4, 0.6}}},
        {"cross", SignMark::Cross, {{0.5, 0.5}, {0.35, 0.35}, {0.65, 0.35}, {0.35, 0.65}}, {{0.5, 0.3}, {0.3, 0.5}}},
        {"information", SignMark::Information, {{0.5, 0.27}, {0.5, 0.55}, {0.4, 0.74}}, {{0.5, 0.36}, {0.35, 0.5}}},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.name);
        const tools::bmp::RgbImage image = tools::bmp::DrawSign(Side, Back, Fore, Mark, probe.kind);
        // At indexes without a bounds check, so a wrong size has to end the test here.
        ASSERT_EQ(image.Pixels.size(), static_cast<size_t>(Side * Side));
        for (const auto& [u, v] : probe.onMark) EXPECT_EQ(At(image, u, v), Mark) << u << ", " << v;
        // Expecting Fore, not just something other than Mark, also proves that these points lie
        // inside the shape, such as the gap at 0.72 above the exclamation mark's dot.
        for (const auto& [u, v] : probe.offMark) EXPECT_EQ(At(image, u, v), Fore) << u << ", " << v;
        // The corners are the background the box keys on; the shape never is.
        EXPECT_EQ(image.Pixels.front(), Back);
        EXPECT_EQ(image.Pixels[static_cast<size_t>((Side - 1) * Side)], Back);
        // Drawn in the shape's own colour the mark vanishes, which leaves the bare outline to
        // compare with: a mark that spilled past its shape would fail below.
        const tools::bmp::RgbImage plain = tools::bmp::DrawSign(Side, Back, Fore, Fore, probe.kind);
        for (size_t i = 0; i < plain.Pixels.size(); ++i)
            if (plain.Pixels[i] == Back) EXPECT_EQ(image.Pixels[i], Back) << "pixel " << i;
    }
}

TEST(SignPicture, RefusesSidesItCannotDrawAndUnknownNames) {
    // One step past either limit, then zero and a negative side.
    for (const int side : {tools::bmp::MinSignSide - 1, tools::bmp::MaxSignSide + 1, 0, -5})
        EXPECT_TRUE(tools::bmp::DrawSign(side, Back, Fore, Mark, SignMark::Cross).Pixels.empty()) << side;
    EXPECT_EQ(tools::bmp::SignMarkNamed("cross"), SignMark::Cross);
    EXPECT_EQ(tools::bmp::SignMarkNamed("information"), SignMark::Information);
    // Names match by exact case.
    EXPECT_FALSE(tools::bmp::SignMarkNamed("Cross").has_value());
    EXPECT_FALSE(tools::bmp::SignMarkNamed("").has_value());
}

}  // namespace
