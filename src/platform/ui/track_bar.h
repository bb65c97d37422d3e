// Track bars. Min above Max and Max below Min are ignored; Position stays within them.
#pragma once

#include "platform/ui/control.h"

namespace ui {

enum TTrackBarOrientation : uint8_t { trHorizontal, trVertical };

class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* owner);

    TTrackBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TTrackBarOrientation orientation);
    int Min() const { return min_; }
    void SetMin(int min);
    int Max() const { return max_; }
    void SetMax(int max);
    int Position() const { return position_; }
    void SetPosition(int position);

    // Fired when the user moves the thumb.
    TNotifyEvent OnChange;

protected:
    bool ClicksOnMouseUp() const override { return false; }

private:
    void Apply();
    TTrackBarOrientation orientation_ = trHorizontal;
    int min_ = 0;
    int max_ = 10;
    int position_ = 0;
    bool updating_ = false;
};

}  // namespace ui
