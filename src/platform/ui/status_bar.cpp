/*
 * Draws a status bar on a plain Qt widget and manages its panels. The setters store a value and
 * call Invalidate; the drawing itself happens in the widget's paint handler, which reads the
 * stored state afresh each time. The bar owns its panels through the panel list, and each panel
 * keeps a bare pointer back to the bar.
 */
#include "platform/ui/status_bar.h"

#include "platform/ui/graphics_qt.h"
#include "platform/ui/paint_widget.h"
#include "platform/ui/qt_app.h"

namespace ui {

struct StatusBarPainter {
    static void Paint(TStatusBar& bar, QPainter& painter) {
        painter.fillRect(QRect(0, 0, bar.Width(), bar.Height()), ToQColor(bar.EffectiveColor()));
        painter.setFont(ToQFont(bar.Font()));
        painter.setPen(ToQColor(bar.Font().Color));
        auto cell = [&](QRect r, const std::string& text, TAlignment alignment) {
            detail::DrawBevel(painter, r, false, 1);
            Qt::Alignment h = alignment == taCenter         ? Qt::AlignHCenter
                              : alignment == taRightJustify ? Qt::AlignRight
                                                            : Qt::AlignLeft;
            // DrawBevel works with the same painter, so the text colour is set again after it.
            painter.setPen(ToQColor(bar.Font().Color));
            painter.drawText(r.adjusted(2, 1, -2, -1), h | Qt::AlignVCenter, detail::ToQt(text));
        };
        QRect whole(0, 2, bar.Width(), bar.Height() - 2);
        if (bar.simplePanel_) {
            cell(whole, bar.simpleText_, taLeftJustify);
            return;
        }
        int x = 0;
        for (int i = 0; i < bar.panels_.Count(); ++i) {
            TStatusPanel* panel = bar.panels_.Items(i);
            bool last = i == bar.panels_.Count() - 1;
            // The last panel stretches to the bar's right edge. With a bar of 200 and two panels
            // of 50, the second starts at 50 and gets max(50, 150) = 150; its box is drawn 148
            // wide, as 2 pixels are left as a gap.
            int width = last ? std::max(panel->Width(), bar.Width() - x) : panel->Width();
            cell(QRect(x, 2, width - 2, bar.Height() - 2), panel->Text(), panel->Alignment());
            x += width;
        }
    }
};

void TStatusPanel::SetText(const std::string& text) {
    text_ = text;
    bar_->Invalidate();
}

void TStatusPanel::SetWidth(int width) {
    width_ = width < 0 ? 0 : width;
    bar_->Invalidate();
}

void TStatusPanel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    bar_->Invalidate();
}

TStatusPanel* TStatusPanels::Add() {
    panels_.push_back(std::make_unique<TStatusPanel>(bar_));
    bar_->Invalidate();
    return panels_.back().get();
}

TStatusPanel* TStatusPanels::Items(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return panels_[static_cast<size_t>(index)].get();
}

// Destroys the panel, so pointers to it from Add or Items end here; pointers to the other panels
// stay valid, but their indexes shift down.
void TStatusPanels::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    panels_.erase(panels_.begin() + index);
    bar_->Invalidate();
}

void TStatusPanels::Clear() {
    panels_.clear();
    bar_->Invalidate();
}

TStatusBar::TStatusBar(TComponent* owner)
    : TWinControl(owner, detail::NewWidget<detail::PaintWidget>()), canvas_(Widget()) {
    static_cast<detail::PaintWidget*>(Widget())->paint = [this](QPainter& p) { StatusBarPainter::Paint(*this, p); };
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
}

void TStatusBar::SetSimplePanel(bool simple) {
    simplePanel_ = simple;
    Invalidate();
}

void TStatusBar::SetSimpleText(const std::string& text) {
    simpleText_ = text;
    Invalidate();
}

// The font is copied on each call, so measurements follow later font changes.
TCanvas* TStatusBar::Canvas() {
    canvas_.Font = Font();
    return &canvas_;
}

}  // namespace ui
