// Message-box signs drawn for orv-bmp: a question mark, an exclamation mark, a cross or an
// "i" on a disc (the exclamation mark on a triangle), smoothed against the background.
#pragma once

#include <optional>
#include <string_view>

#include "tools/bmp/bmp_writer.h"

namespace tools::bmp {

enum class SignMark { Question, Exclamation, Cross, Information };

// "question", "exclamation", "cross" or "information"; nothing for another name.
std::optional<SignMark> SignMarkNamed(std::string_view name);

// Smallest and largest side of a sign.
constexpr int MinSignSide = 8;
constexpr int MaxSignSide = 256;

// A square picture of the side: the shape in the fore colour, the mark in the mark colour.
// Only pixels wholly outside the shape have the background colour, so that a picture keyed
// on its bottom-left pixel is see-through exactly around the shape. Empty for a side outside
// MinSignSide..MaxSignSide.
RgbImage DrawSign(int side, Colour back, Colour fore, Colour mark, SignMark kind);

}  // namespace tools::bmp
