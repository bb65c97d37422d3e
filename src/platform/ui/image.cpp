#include "platform/ui/image.h"

#include <QImage>
#include <QMetaObject>
#include <QPaintEngine>
#include <QWidget>
#include <cstring>

#include "platform/ui/dirty_tiles.h"
#include "platform/ui/glyph.h"
#include "platform/ui/paint_widget.h"
#include "platform/ui/qt_app.h"

namespace ui {

namespace {

// A scene repaints a hundred small places at every tick, and drawImage costs more per call
// than such a place costs to copy. Where the painter writes straight into an image of the
// same opaque pixels, unscaled, the places' rows are copied into it; false when it does not.
bool CopyPartsToDevice(QPainter& painter, const QImage& picture, const QRegion& parts) {
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine != nullptr ? engine->paintDevice() : nullptr;
    if (device == nullptr || device->devType() != QInternal::Image) return false;
    auto* target = static_cast<QImage*>(device);
    const QTransform transform = painter.deviceTransform();
    const bool sameFormat =
        target->format() == QImage::Format_RGB32 || target->format() == QImage::Format_ARGB32_Premultiplied;
    // A shared target would be copied by the first write, away from what the screen shows.
    if (!sameFormat || picture.format() != QImage::Format_RGB32 || !target->isDetached() ||
        target->devicePixelRatio() != 1.0 || picture.devicePixelRatio() != 1.0 ||
        transform.type() > QTransform::TxTranslate || transform.dx() != qRound(transform.dx()) ||
        transform.dy() != qRound(transform.dy())) {
        return false;
    }
    const QPoint offset(qRound(transform.dx()), qRound(transform.dy()));
    uchar* bits = target->bits();
    const qsizetype stride = target->bytesPerLine();
    for (const QRect& part : parts) {
        const QRect to = (part & picture.rect()).translated(offset) & target->rect();
        const QRect from = to.translated(-offset);
        for (int row = 0; row < to.height(); ++row) {
            std::memcpy(bits + (to.top() + row) * stride + to.left() * 4,
                        picture.constScanLine(from.top() + row) + from.left() * 4, size_t(to.width()) * 4);
        }
    }
    return true;
}

}  // namespace

TImage::TImage(TComponent* owner)
    : TControl(owner, detail::NewWidget<detail::PaintWidget>()),
      shown_(std::make_unique<QImage>()),
      dirty_(std::make_unique<detail::DirtyTiles>()) {
    picture_.OnChange = [this] { PictureChanged(); };
    picture_.OnAreaChange = [this](const TRect& area) { AreaChanged(area); };
    auto* widget = static_cast<detail::PaintWidget*>(Widget());
    widget->paint = [this, widget](QPainter& p) {
        const TBitmap* bitmap = picture_.Bitmap();
        if (bitmap == nullptr || bitmap->Empty()) return;
        const QImage& image = transparent_ ? Shown() : bitmap->Image();
        if (stretch_) {
            p.drawImage(QRect(0, 0, Width(), Height()), image);
        } else if (center_) {
            p.drawImage((Width() - image.width()) / 2, (Height() - image.height()) / 2, image);
        } else if (transparent_ || !CopyPartsToDevice(p, image, widget->exposed)) {
            // Part by part: a scene repaints many small places, not the rectangle around them.
            for (const QRect& part : widget->exposed) p.drawImage(part.topLeft(), image, part);
        }
    };
    SetBounds(0, 0, 105, 105);
    ShowAsPictured();
}

TImage::~TImage() {
    picture_.OnChange = nullptr;
    picture_.OnAreaChange = nullptr;
}

TCanvas* TImage::Canvas() {
    if (picture_.Bitmap() == nullptr || picture_.Bitmap()->Empty()) {
        TBitmap blank;
        blank.SetSize(Width(), Height());
        picture_.SetBitmap(&blank);
    }
    return picture_.Bitmap()->Canvas();
}

void TImage::SetStretch(bool stretch) {
    stretch_ = stretch;
    ShowAsPictured();
    Invalidate();
}

void TImage::SetTransparent(bool transparent) {
    transparent_ = transparent;
    shownDirty_ = true;
    ShowAsPictured();
    Invalidate();
}

void TImage::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    PictureChanged();
}

void TImage::SetCenter(bool center) {
    center_ = center;
    Invalidate();
}

void TImage::ShowAsPictured() {
    const TBitmap* bitmap = picture_.Bitmap();
    const bool blank = bitmap == nullptr || bitmap->Empty();
    SetWindowless(blank);
    // A picture that covers the whole control hides what lies under it: Qt need not paint that.
    const bool covers = stretch_ || (picture_.Width() >= Width() && picture_.Height() >= Height());
    Widget()->setAttribute(Qt::WA_OpaquePaintEvent, !blank && !transparent_ && covers);
}

void TImage::PictureChanged() {
    ShowAsPictured();
    shownDirty_ = true;
    if (autoSize_ && picture_.Width() > 0 && picture_.Height() > 0) {
        SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
    }
    Invalidate();
}

void TImage::AreaChanged(const TRect& area) {
    // A keyed, stretched or centred picture is not shown pixel for pixel: repaint it all.
    if (transparent_ || stretch_ || center_) {
        PictureChanged();
        return;
    }
    // Repainted once the tick that drew is over: the changes of one pass coalesce.
    if (!dirty_->Mark(area.Left, area.Top, area.Right, area.Bottom, picture_.Width(), picture_.Height())) return;
    QMetaObject::invokeMethod(
        SignalContext(), [this] { Widget()->update(dirty_->Take()); }, Qt::QueuedConnection);
}

const QImage& TImage::Shown() {
    if (shownDirty_) {
        *shown_ = detail::KeyedTransparent(picture_.Bitmap()->Image());
        shownDirty_ = false;
    }
    return *shown_;
}

}  // namespace ui
