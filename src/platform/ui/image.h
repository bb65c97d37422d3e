// Image controls: show a picture, stretched, centred or at its own size; transparent
// pictures let the bottom-left colour through. Drawing on Canvas repaints the control.
#pragma once

#include <memory>

#include "platform/ui/control.h"
#include "platform/ui/graphics.h"

class QImage;

namespace ui {

namespace detail {
class DirtyTiles;
}

class TImage : public TControl {
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;

    TPicture* Picture() { return &picture_; }
    // The picture's bitmap canvas; an empty picture first gets a bitmap of the control's size.
    TCanvas* Canvas();

    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool Center() const { return center_; }
    void SetCenter(bool center);

protected:
    void BoundsChanged() override { ShowAsPictured(); }

private:
    void PictureChanged();
    // An image without a picture is windowless: a scene moves one such control with each of
    // its objects at every tick, and Qt would repaint under each move.
    void ShowAsPictured();
    // Only that part of the picture changed.
    void AreaChanged(const TRect& area);
    const QImage& Shown();

    TPicture picture_;
    bool stretch_ = false;
    bool transparent_ = false;
    bool autoSize_ = false;
    bool center_ = false;
    bool shownDirty_ = true;
    std::unique_ptr<QImage> shown_;
    std::unique_ptr<detail::DirtyTiles> dirty_;
};

}  // namespace ui
