// Internal: a widget that the owning control paints itself.
#pragma once

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <functional>

namespace ui::detail {

class PaintWidget : public QWidget {
public:
    std::function<void(QPainter&)> paint;
    // The part being repainted, while paint runs.
    QRegion exposed;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!paint) return;
        exposed = event->region();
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
