// The user list's layout pieces: a header bar with a horizontal gradient, an image and a
// caption; a panel with a caption strip over its client area; and a splitter that resizes
// the aligned control before it.
#pragma once

#include "platform/ui/control.h"

class QWidget;

namespace ui {

class TImageList;

class THeaderBar : public TWinControl {
public:
    explicit THeaderBar(TComponent* owner);

    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    // The gradient runs from the start colour at the left to the end colour at the right.
    TColor GradientStart() const { return gradientStart_; }
    void SetGradientStart(TColor color);
    TColor GradientEnd() const { return gradientEnd_; }
    void SetGradientEnd(TColor color);

protected:
    void CaptionChanged() override;

private:
    friend struct HeaderPainter;
    TImageList* images_ = nullptr;
    int imageIndex_ = -1;
    TColor gradientStart_ = clBlue;
    TColor gradientEnd_ = clBtnFace;
};

class THeaderPanel : public TWinControl {
public:
    explicit THeaderPanel(TComponent* owner);

    int CaptionHeight() const { return captionHeight_; }
    void SetCaptionHeight(int height);
    // The client area lies below the caption strip.
    int ClientHeight() const override;
    void SetClientHeight(int height) override { SetHeight(height + captionHeight_); }
    QWidget* ClientWidget() const override { return client_; }

protected:
    void CaptionChanged() override;
    void BoundsChanged() override;

private:
    friend struct HeaderPainter;
    QWidget* client_ = nullptr;
    int captionHeight_ = 20;
};

class TSplitter : public TControl {
public:
    explicit TSplitter(TComponent* owner);

    // The smallest size the resized control keeps.
    int MinSize() const { return minSize_; }
    void SetMinSize(int size) { minSize_ = size; }

    // The layer's own: a drag of the bar by (dx, dy) pixels.
    void DragBy(int dx, int dy);

private:
    TControl* Resized() const;
    int minSize_ = 30;
};

}  // namespace ui
