// The Qt side of the graphics types, for the layer's own controls.
#pragma once

#include <QColor>
#include <QFont>

#include "platform/ui/graphics.h"

class QWidget;

namespace ui {

QColor ToQColor(TColor color);
// Windows font names map to installed fonts; the pixel size follows TFont::PixelHeight so
// metrics do not depend on the screen's resolution.
QFont ToQFont(const TFont& font);
// The font a control's window draws font in: font's own parts, the rest (hinting, smoothing)
// as the window resolves them; without a window, as a new one would.
QFont DrawnFont(const TFont& font, const QWidget* window);

}  // namespace ui
