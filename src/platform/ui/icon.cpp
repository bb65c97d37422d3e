/*
 * Holds an icon read from a picture file; a failed load returns before the assignment, so the
 * earlier icon stays.
 */
#include "platform/ui/icon.h"

#include <QIcon>
#include <QPixmap>

#include "platform/runtime/paths.h"
#include "platform/ui/qt_app.h"

namespace ui {

TIcon::TIcon() : icon_(std::make_unique<QIcon>()) {}

TIcon::~TIcon() = default;

bool TIcon::LoadFromFile(const std::string& path) {
    // Must come first, since a QPixmap needs the application object to exist.
    detail::EnsureQtApplication();
    QPixmap picture;
    if (!rt::IsRegularFile(path) || !picture.load(QString::fromStdString(rt::HostPath(path)))) return false;
    *icon_ = QIcon(picture);
    return true;
}

void TIcon::Assign(const TIcon* other) { *icon_ = other != nullptr ? *other->icon_ : QIcon(); }

bool TIcon::Empty() const { return icon_->isNull(); }

}  // namespace ui
