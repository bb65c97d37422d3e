#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "platform/ui/graphics.h"
#include "platform/ui/graphics_qt.h"
#include "platform/ui/qt_app.h"

namespace ui {

namespace {

QRgb Combine(QRgb dest, QRgb source, TCopyMode mode) {
    switch (mode) {
        case SRCAND: return dest & source;
        case SRCPAINT: return dest | source;
        default: return source;
    }
}

QRgb ToQRgb(TColor color) {
    TColor rgb = ColorToRGB(color);
    return qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// One axis of a rectangle copy: destination start and extent, source start and extent; a
// negative extent on one side only mirrors.
struct Axis {
    int destStart;
    int destLength;
    int sourceStart;
    int sourceLength;
    bool mirrored;

    Axis(int d0, int d1, int s0, int s1) {
        int dl = d1 - d0, sl = s1 - s0;
        mirrored = (dl < 0) != (sl < 0);
        destStart = dl < 0 ? d1 : d0;
        destLength = std::abs(dl);
        sourceStart = sl < 0 ? s1 : s0;
        sourceLength = std::abs(sl);
    }
    // The source coordinate for the i-th destination pixel, nearest neighbour.
    int SourceAt(int i) const {
        if (!mirrored && sourceLength == destLength) return sourceStart + i;
        int u = int(int64_t(i) * sourceLength / destLength);
        if (mirrored) u = sourceLength - 1 - u;
        return sourceStart + u;
    }
};

QFont CanvasFont(const TFont& font) {
    QFont q = ToQFont(font);
    // Unsmoothed text keeps drawn pictures identical from one machine to the next.
    q.setStyleStrategy(QFont::NoAntialias);
    return q;
}

}  // namespace

void TCanvas::CopyRect(const TRect& dest, const TCanvas* source, const TRect& sourceRect) {
    if (surface_ == nullptr || source == nullptr || source->surface_ == nullptr) return;
    Axis ax(dest.Left, dest.Right, sourceRect.Left, sourceRect.Right);
    Axis ay(dest.Top, dest.Bottom, sourceRect.Top, sourceRect.Bottom);
    if (ax.destLength == 0 || ay.destLength == 0 || ax.sourceLength == 0 || ay.sourceLength == 0) {
        return;
    }
    QImage& target = surface_->Image();
    // A copy within one bitmap reads from a snapshot, so overlapping rectangles stay right.
    QImage snapshot;
    const QImage* from = &source->surface_->Image();
    if (source->surface_ == surface_) {
        snapshot = target.copy();
        from = &snapshot;
    }
    int x0 = std::max(ax.destStart, 0), x1 = std::min(ax.destStart + ax.destLength, target.width());
    int y0 = std::max(ay.destStart, 0), y1 = std::min(ay.destStart + ay.destLength, target.height());
    bool drew = false;
    for (int y = y0; y < y1; ++y) {
        int sy = ay.SourceAt(y - ay.destStart);
        if (sy < 0 || sy >= from->height()) continue;
        const QRgb* sourceRow = reinterpret_cast<const QRgb*>(from->constScanLine(sy));
        QRgb* targetRow = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = x0; x < x1; ++x) {
            int sx = ax.SourceAt(x - ax.destStart);
            if (sx < 0 || sx >= from->width()) continue;
            targetRow[x] = Combine(targetRow[x], sourceRow[sx], CopyMode) | 0xFF000000u;
            drew = true;
        }
    }
    if (drew) surface_->Changed();
}

void TCanvas::Draw(int x, int y, const TBitmap* graphic) {
    if (graphic == nullptr || graphic->Empty()) return;
    CopyRect(Bounds(x, y, graphic->Width(), graphic->Height()), graphic->Canvas(),
             Rect(0, 0, graphic->Width(), graphic->Height()));
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap* graphic) {
    if (graphic == nullptr || graphic->Empty()) return;
    CopyRect(dest, graphic->Canvas(), Rect(0, 0, graphic->Width(), graphic->Height()));
}

void TCanvas::FillRect(const TRect& rect) {
    if (surface_ == nullptr || Brush.Style == bsClear) return;
    TRect area;
    if (!IntersectRect(area, rect, Rect(0, 0, surface_->Width(), surface_->Height()))) return;
    QImage& target = surface_->Image();
    QRgb colour = ToQRgb(Brush.Color);
    for (int y = area.Top; y < area.Bottom; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(target.scanLine(y));
        std::fill(row + area.Left, row + area.Right, colour);
    }
    surface_->Changed();
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    if (surface_ == nullptr || surface_->Empty() || text.empty()) return;
    detail::EnsureQtApplication();
    QFont font = CanvasFont(Font);
    QFontMetrics metrics(font);
    QString qtext = detail::ToQt(text);
    {
        QPainter painter(&surface_->Image());
        if (Brush.Style != bsClear) {
            painter.fillRect(x, y, metrics.horizontalAdvance(qtext), metrics.height(),
                             ToQColor(Brush.Color));
        }
        painter.setFont(font);
        painter.setPen(ToQColor(Font.Color));
        painter.drawText(x, y + metrics.ascent(), qtext);
    }
    surface_->Changed();
}

int TCanvas::TextWidth(const std::string& text) const {
    detail::EnsureQtApplication();
    return QFontMetrics(CanvasFont(Font)).horizontalAdvance(detail::ToQt(text));
}

int TCanvas::TextHeight([[maybe_unused]] const std::string& text) const {
    // The font's cell height, whatever the text: what the system's text extent reports.
    detail::EnsureQtApplication();
    return QFontMetrics(CanvasFont(Font)).height();
}

TColor TCanvas::GetPixel(int x, int y) const {
    if (surface_ == nullptr || x < 0 || y < 0 || x >= surface_->Width() || y >= surface_->Height()) {
        return CLR_INVALID;
    }
    QRgb p = surface_->Image().pixel(x, y);
    return RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p)));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    if (surface_ == nullptr || x < 0 || y < 0 || x >= surface_->Width() || y >= surface_->Height()) {
        return;
    }
    surface_->Image().setPixel(x, y, ToQRgb(color));
    surface_->Changed();
}

}  // namespace ui
