/*
 * Keeps two parallel lists, one of icons ready to paint and one of untouched bitmap copies for
 * GetBitmap. Add and Clear change both together, so one index serves either list.
 */
#include "platform/ui/image_list.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "platform/ui/glyph.h"
#include "platform/ui/qt_app.h"

namespace ui {

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

TImageList::~TImageList() = default;

// Returns the new image's index, or -1 for a null or empty image. Without a usable mask,
// transparency comes from KeyedTransparent instead.
int TImageList::Add(const TBitmap* image, const TBitmap* mask) {
    if (image == nullptr || image->Empty()) return -1;
    detail::EnsureQtApplication();
    QImage picture;
    if (mask != nullptr && !mask->Empty()) {
        picture = image->Image().convertToFormat(QImage::Format_ARGB32);
        const QImage& m = mask->Image();
        for (int y = 0; y < picture.height() && y < m.height(); ++y) {
            for (int x = 0; x < picture.width() && x < m.width(); ++x) {
                // A white mask pixel makes the picture's pixel fully transparent; any other value
                // keeps it. Pixels beyond a smaller mask stay as they are.
                if ((m.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu) picture.setPixel(x, y, 0);
            }
        }
    } else {
        picture = detail::KeyedTransparent(image->Image());
    }
    icons_.push_back(std::make_unique<QIcon>(QPixmap::fromImage(picture)));
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(image);
    bitmaps_.push_back(std::move(copy));
    return Count() - 1;
}

void TImageList::Clear() {
    icons_.clear();
    bitmaps_.clear();
}

bool TImageList::GetBitmap(int index, TBitmap* bitmap) const {
    if (index < 0 || index >= Count() || bitmap == nullptr) return false;
    bitmap->Assign(bitmaps_[static_cast<size_t>(index)].get());
    return true;
}

QIcon TImageList::Icon(int index) const {
    if (index < 0 || index >= Count()) return QIcon();
    return *icons_[static_cast<size_t>(index)];
}

}  // namespace ui
