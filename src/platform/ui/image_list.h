// Image lists: small pictures by index, for tree views, list views and header bars.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/component.h"
#include "platform/ui/graphics.h"

class QIcon;

namespace ui {

class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* owner);
    ~TImageList() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int width) { width_ = width; }
    void SetHeight(int height) { height_ = height; }

    // Adds a copy of the picture; white mask pixels (when a mask is given) are transparent,
    // otherwise the bottom-left colour is. Returns the new index, or -1 for an empty picture.
    int Add(const TBitmap* image, const TBitmap* mask = nullptr);
    int Count() const { return static_cast<int>(icons_.size()); }
    void Clear();
    // Copies picture index into the bitmap; false when there is none.
    bool GetBitmap(int index, TBitmap* bitmap) const;

    // The layer's own: the picture as a Qt icon (a null icon for a bad index).
    QIcon Icon(int index) const;

private:
    std::vector<std::unique_ptr<QIcon>> icons_;
    std::vector<std::unique_ptr<TBitmap>> bitmaps_;
    int width_ = 16;
    int height_ = 16;
};

}  // namespace ui
