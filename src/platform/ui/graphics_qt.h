// The Qt side of the graphics types, for the layer's own controls.
#pragma once

#include <QColor>
#include <QFont>

#include "platform/ui/graphics.h"

namespace ui {

QColor ToQColor(TColor color);
// Windows font names map to installed fonts; the pixel size follows TFont::PixelHeight so
// metrics do not depend on the screen's resolution.
QFont ToQFont(const TFont& font);

}  // namespace ui
