// Internal: a bitmap as a Qt icon, its bottom-left colour transparent as glyphs are drawn.
#pragma once

#include <QIcon>
#include <QImage>

#include "platform/ui/graphics.h"

namespace ui::detail {

QIcon GlyphIcon(const TBitmap& bitmap);
// A copy of the image in which the colour of its bottom-left pixel is transparent.
QImage KeyedTransparent(const QImage& image);

}  // namespace ui::detail
