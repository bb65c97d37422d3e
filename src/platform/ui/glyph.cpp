/*
 * Makes icons by keying a 32-bit copy of the bitmap's image on one corner pixel, leaving the
 * source untouched.
 */
#include "platform/ui/glyph.h"

#include <QImage>
#include <QPixmap>

#include "platform/ui/graphics_qt.h"

namespace ui::detail {

QIcon GlyphIcon(const TBitmap& bitmap) {
    if (bitmap.Empty()) return QIcon();
    return QIcon(QPixmap::fromImage(KeyedTransparent(bitmap.Image())));
}

QImage KeyedTransparent(const QImage& source) {
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    // A null image has no corner pixel to read.
    if (image.isNull()) return image;
    // Forcing alpha to 255 on both sides makes only RGB count: 0x00FF00FF matches 0xFFFF00FF.
    QRgb key = image.pixel(0, image.height() - 1) | 0xFF000000u;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] | 0xFF000000u) == key) line[x] = 0;
        }
    }
    return image;
}

}  // namespace ui::detail
