#include "platform/ui/image.h"

#include <QImage>
#include <QMetaObject>
#include <QWidget>

#include "platform/ui/dirty_tiles.h"
#include "platform/ui/glyph.h"
#include "platform/ui/paint_widget.h"
#include "platform/ui/qt_app.h"

namespace ui {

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
        } else {
            // Part by part: a scene repaints many small places, not the rectangle around them.
            for (const QRect& part : widget->exposed) p.drawImage(part.topLeft(), image, part);
        }
    };
    SetBounds(0, 0, 105, 105);
    MarkPaintsNothing();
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
    Invalidate();
}

void TImage::SetTransparent(bool transparent) {
    transparent_ = transparent;
    shownDirty_ = true;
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

void TImage::MarkPaintsNothing() {
    const TBitmap* bitmap = picture_.Bitmap();
    const bool blank = bitmap == nullptr || bitmap->Empty();
    auto* widget = static_cast<detail::PaintWidget*>(Widget());
    widget->blank = blank;
    // Still hit by the mouse, and so still showing its hint and cursor and taking clicks.
    widget->setAttribute(Qt::WA_DontShowOnScreen, blank);
}

void TImage::PictureChanged() {
    MarkPaintsNothing();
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
