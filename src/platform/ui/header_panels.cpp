/*
 * Paints a gradient bar and a captioned panel, and lets a thin bar resize its neighbour by
 * dragging. The two painted controls hand their widget a callback into HeaderPainter, which reads
 * the control's current fields on each paint, so setters only store a value and invalidate. The
 * panel also owns a child client widget that has to be moved whenever the bounds or the caption
 * height change. The splitter's widget turns mouse moves into DragBy calls, and each call looks up
 * the neighbour afresh through Resized.
 */
#include "platform/ui/header_panels.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <algorithm>

#include "platform/ui/graphics_qt.h"
#include "platform/ui/image_list.h"
#include "platform/ui/paint_widget.h"
#include "platform/ui/qt_app.h"

namespace ui {

struct HeaderPainter {
    static void PaintBar(const THeaderBar& bar, QPainter& p) {
        // At least 1 wide, so that a bar of zero width does not give the gradient identical start
        // and end points.
        QLinearGradient gradient(0, 0, std::max(bar.Width(), 1), 0);
        gradient.setColorAt(0, ToQColor(bar.gradientStart_));
        gradient.setColorAt(1, ToQColor(bar.gradientEnd_));
        p.fillRect(QRect(0, 0, bar.Width(), bar.Height()), gradient);
        int x = 4;
        if (bar.images_ != nullptr && bar.imageIndex_ >= 0) {
            QIcon icon = bar.images_->Icon(bar.imageIndex_);
            // The icon keeps a 2-pixel margin above and below. With a bar 30 high and images 16
            // high, size is min(26, 16) = 16, the icon sits at y = 7 and the caption starts at x =
            // 24.
            int size = std::min(bar.Height() - 4, std::max(bar.images_->Height(), 16));
            if (!icon.isNull()) icon.paint(&p, QRect(x, (bar.Height() - size) / 2, size, size));
            // The caption moves right even when the icon is null, so an index without an image
            // still leaves its gap.
            x += size + 4;
        }
        p.setFont(ToQFont(bar.Font()));
        p.setPen(ToQColor(bar.Font().Color));
        p.drawText(QRect(x, 0, bar.Width() - x, bar.Height()), Qt::AlignLeft | Qt::AlignVCenter,
                   detail::ToQt(bar.Caption()));
    }

    static void PaintPanel(const THeaderPanel& panel, QPainter& p) {
        p.fillRect(QRect(0, 0, panel.Width(), panel.Height()), ToQColor(panel.EffectiveColor()));
        QRect strip(0, 0, panel.Width(), panel.captionHeight_);
        p.fillRect(strip, ToQColor(clBtnShadow));
        detail::DrawBevel(p, strip, true, 1);
        p.setFont(ToQFont(panel.Font()));
        p.setPen(ToQColor(clWhite));
        p.drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, detail::ToQt(panel.Caption()));
    }
};

// ---- THeaderBar ------------------------------------------------------------------------

THeaderBar::THeaderBar(TComponent* owner) : TWinControl(owner, detail::NewWidget<detail::PaintWidget>()) {
    static_cast<detail::PaintWidget*>(Widget())->paint = [this](QPainter& p) { HeaderPainter::PaintBar(*this, p); };
    Font().Color = clWhite;
    Font().Style = TFontStyles{fsBold};
    SetParentFont(false);
    SetBounds(0, 0, 200, 30);
}

void THeaderBar::SetImages(TImageList* images) {
    images_ = images;
    Invalidate();
}

void THeaderBar::SetImageIndex(int index) {
    imageIndex_ = index;
    Invalidate();
}

void THeaderBar::SetGradientStart(TColor color) {
    gradientStart_ = color;
    Invalidate();
}

void THeaderBar::SetGradientEnd(TColor color) {
    gradientEnd_ = color;
    Invalidate();
}

void THeaderBar::CaptionChanged() { Invalidate(); }

// ---- THeaderPanel ----------------------------------------------------------------------

THeaderPanel::THeaderPanel(TComponent* owner) : TWinControl(owner, detail::NewWidget<detail::PaintWidget>()) {
    static_cast<detail::PaintWidget*>(Widget())->paint = [this](QPainter& p) { HeaderPainter::PaintPanel(*this, p); };
    auto* client = new detail::PaintWidget();
    client->setParent(Widget());
    // Set before BoundsChanged runs, which uses client_ without a null check.
    client_ = client;
    client_->show();
    SetBounds(0, 0, 185, 120);
    BoundsChanged();
}

void THeaderPanel::SetCaptionHeight(int height) {
    // A negative height counts as 0, which leaves the whole panel to the client area. The client
    // widget is moved before Realign, so the children are laid out against the new area.
    captionHeight_ = std::max(0, height);
    BoundsChanged();
    Realign();
    Invalidate();
}

int THeaderPanel::ClientHeight() const { return std::max(0, Height() - captionHeight_); }

void THeaderPanel::CaptionChanged() { Invalidate(); }

void THeaderPanel::BoundsChanged() { client_->setGeometry(0, captionHeight_, Width(), ClientHeight()); }

// ---- TSplitter -------------------------------------------------------------------------

namespace {

class SplitterWidget : public QWidget {
public:
    TSplitter* splitter = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Global coordinates, because the splitter itself moves as its neighbour is resized and
        // positions relative to it would shift during the drag.
        last_ = event->globalPosition().toPoint();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) || splitter == nullptr) return;
        QPoint now = event->globalPosition().toPoint();
        splitter->DragBy(now.x() - last_.x(), now.y() - last_.y());
        // Each move passes on only the distance since the previous one, because DragBy adds it to
        // the neighbour's current size.
        last_ = now;
    }

private:
    QPoint last_;
};

}  // namespace

TSplitter::TSplitter(TComponent* owner) : TControl(owner, detail::NewWidget<SplitterWidget>()) {
    static_cast<SplitterWidget*>(Widget())->splitter = this;
    Widget()->setCursor(Qt::SplitHCursor);
    SetBounds(0, 0, 3, 100);
    SetAlign(alLeft);
}

// Finds the visible control with the splitter's own alignment whose edge meets it exactly; a gap
// of one pixel is no match. For alLeft, a control at 0 with width 100 matches a splitter at 100.
// The first match in the parent's order wins, and null means there is nothing to resize.
TControl* TSplitter::Resized() const {
    TWinControl* parent = Parent();
    if (parent == nullptr) return nullptr;
    // The control on the splitter's side whose edge touches it.
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == this || c->Align() != Align() || !c->Visible()) continue;
        switch (Align()) {
        case alLeft:
            if (c->Left() + c->Width() == Left()) return c;
            break;
        case alRight:
            if (c->Left() == Left() + Width()) return c;
            break;
        case alTop:
            if (c->Top() + c->Height() == Top()) return c;
            break;
        case alBottom:
            if (c->Top() == Top() + Height()) return c;
            break;
        default: break;
        }
    }
    return nullptr;
}

void TSplitter::DragBy(int dx, int dy) {
    TControl* target = Resized();
    if (target == nullptr) return;
    switch (Align()) {
    case alLeft: target->SetWidth(std::max(minSize_, target->Width() + dx)); break;
    // A right or bottom neighbour lies beyond the splitter, so its size grows as the delta falls:
    // width 100 with dx = -10 becomes 110. minSize_ is the floor in all four cases.
    case alRight: target->SetWidth(std::max(minSize_, target->Width() - dx)); break;
    case alTop: target->SetHeight(std::max(minSize_, target->Height() + dy)); break;
    case alBottom: target->SetHeight(std::max(minSize_, target->Height() - dy)); break;
    default: break;
    }
}

}  // namespace ui
