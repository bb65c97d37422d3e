/*
 * Wraps a Qt slider whose range and position are mirrored in the control's own fields. Setters
 * push the fields to the slider through Apply, and slider moves come back through its signal,
 * which raises OnChange.
 */
#include "platform/ui/track_bar.h"

#include <QSlider>
#include <algorithm>

#include "platform/ui/qt_app.h"

namespace ui {

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner, detail::NewWidget<QSlider>(Qt::Horizontal)) {
    auto* slider = static_cast<QSlider*>(Widget());
    slider->setTickPosition(QSlider::TicksBelow);
    SetBounds(0, 0, 150, 45);
    Apply();
    QObject::connect(slider, &QSlider::valueChanged, SignalContext(), [this](int value) {
        if (updating_) return;
        position_ = value;
        if (OnChange) detail::Guarded([&] { OnChange(this); });
    });
}

void TTrackBar::SetOrientation(TTrackBarOrientation orientation) {
    orientation_ = orientation;
    static_cast<QSlider*>(Widget())->setOrientation(orientation == trVertical ? Qt::Vertical : Qt::Horizontal);
}

void TTrackBar::SetMin(int min) {
    if (min > max_) return;
    min_ = min;
    Apply();
}

void TTrackBar::SetMax(int max) {
    if (max < min_) return;
    max_ = max;
    Apply();
}

void TTrackBar::SetPosition(int position) {
    position_ = position;
    Apply();
}

void TTrackBar::Apply() {
    // Lowering Max to 5 pulls a position of 8 down to 5. The clamp needs min_ <= max_, which
    // SetMin and SetMax preserve.
    position_ = std::clamp(position_, min_, max_);
    // Both slider calls can emit valueChanged; the flag keeps changes made by code from raising
    // OnChange.
    updating_ = true;
    auto* slider = static_cast<QSlider*>(Widget());
    slider->setRange(min_, max_);
    slider->setValue(position_);
    updating_ = false;
}

}  // namespace ui
