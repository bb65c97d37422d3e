// Internal: a widget that the owning control paints itself.
#pragma once

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <functional>

namespace ui::detail {

class PaintWidget : public QWidget {
public:
    std::function<void(QPainter&)> paint;

protected:
    void paintEvent(QPaintEvent*) override {
        if (!paint) return;
        QPainter painter(this);
        paint(painter);
    }
    // A press belongs to the control under the mouse, not to its parents as well.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
};

// Draws a 3-D edge of the given width inside rect: raised or lowered.
void DrawBevel(QPainter& painter, QRect rect, bool raised, int width);

}  // namespace ui::detail
