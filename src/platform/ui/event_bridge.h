// Internal: turns a widget's Qt events into the owning control's events.
#pragma once

#include <QObject>

namespace ui {
class TControl;
}

namespace ui::detail {

class EventBridge : public QObject {
public:
    explicit EventBridge(TControl* control) : control_(control) {}
    // Also listen on an inner widget (a scroll area's viewport); coordinates are mapped to
    // the control's own widget.
    void Watch(QWidget* widget);
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    TControl* control_;
};

}  // namespace ui::detail
