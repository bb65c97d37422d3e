#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/ui/graphics.h"
#include "platform/ui/graphics_qt.h"
#include "platform/ui/qt_app.h"

namespace ui {

namespace {

QRgb ToQRgb(TColor color) {
    TColor rgb = ColorToRGB(color);
    return qRgb(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// One axis of a rectangle copy, clipped once to both rasters: the destination pixels
// [first, last) that have a source pixel, and where each one reads. A negative extent on one
// side only mirrors; differing extents scale nearest-neighbour.
class AxisPlan {
public:
    AxisPlan(int d0, int d1, int s0, int s1, int destExtent, int sourceExtent) {
        const int64_t dl = int64_t(d1) - d0, sl = int64_t(s1) - s0;
        if (dl == 0 || sl == 0) return;
        const bool mirrored = (dl < 0) != (sl < 0);
        const int64_t destStart = dl < 0 ? d1 : d0, destLength = dl < 0 ? -dl : dl;
        const int64_t sourceStart = sl < 0 ? s1 : s0, sourceLength = sl < 0 ? -sl : sl;
        int64_t lo = std::max<int64_t>(destStart, 0);
        int64_t hi = std::min<int64_t>(destStart + destLength, destExtent);
        if (!mirrored && sourceLength == destLength) {
            direct_ = true;
            offset_ = sourceStart - destStart;
            lo = std::max(lo, -offset_);
            hi = std::min(hi, sourceExtent - offset_);
            if (lo < hi) first_ = int(lo), last_ = int(hi);
            return;
        }
        // The source coordinate runs monotonically, so the pixels it finds form one run.
        for (int64_t d = lo; d < hi; ++d) {
            // Extents reach 2^32 here: the product needs more than 64 bits.
            int64_t u = int64_t(__int128(d - destStart) * sourceLength / destLength);
            if (mirrored) u = sourceLength - 1 - u;
            const int64_t s = sourceStart + u;
            if (s < 0 || s >= sourceExtent) continue;
            if (sources_.empty()) first_ = int(d);
            last_ = int(d) + 1;
            sources_.push_back(int(s));
        }
    }

    bool Empty() const { return first_ >= last_; }
    int First() const { return first_; }
    int Last() const { return last_; }
    int Count() const { return last_ - first_; }
    // One to one and not mirrored: the source is the destination moved by Offset().
    bool Direct() const { return direct_; }
    int64_t Offset() const { return offset_; }
    int SourceAt(int d) const { return direct_ ? int(d + offset_) : sources_[size_t(d - first_)]; }
    const int* Sources() const { return sources_.data(); }

private:
    int first_ = 0;
    int last_ = 0;
    bool direct_ = false;
    int64_t offset_ = 0;
    std::vector<int> sources_;
};

// AND (or OR) of n pixels into to, eight pixels a step. Every bitmap holds opaque RGB32
// pixels (each writer sets the alpha byte), so whole-pixel operations keep them opaque.
template <bool And>
void CombineRow(QRgb* to, const QRgb* from, int n) {
    typedef uint32_t Quad __attribute__((vector_size(16), aligned(4), may_alias));
    const auto combine = [](Quad a, Quad b) { return And ? (a & b) : (a | b); };
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        Quad* t = reinterpret_cast<Quad*>(to + i);
        const Quad* f = reinterpret_cast<const Quad*>(from + i);
        const Quad low = combine(t[0], f[0]), high = combine(t[1], f[1]);
        t[0] = low;
        t[1] = high;
    }
    for (; i < n; ++i) to[i] = And ? (to[i] & from[i]) : (to[i] | from[i]);
}

// One scan line of a one-to-one copy. Within one bitmap the caller orders the rows so that
// no source row is overwritten before it is read; a row onto itself goes through a copy.
void CopyRowDirect(QRgb* to, const QRgb* from, int n, TCopyMode mode, bool sameRow, std::vector<QRgb>& scratch) {
    if (mode != SRCAND && mode != SRCPAINT) {
        std::memmove(to, from, size_t(n) * sizeof(QRgb));
        return;
    }
    if (sameRow) {
        scratch.assign(from, from + n);
        from = scratch.data();
    }
    if (mode == SRCAND) {
        CombineRow<true>(to, from, n);
    } else {
        CombineRow<false>(to, from, n);
    }
}

// One scan line of a scaled or mirrored copy through the precomputed column indices.
void CopyRowMapped(QRgb* to, const QRgb* from, const int* columns, int n, TCopyMode mode) {
    switch (mode) {
    case SRCAND:
        for (int i = 0; i < n; ++i) to[i] &= from[columns[i]];
        break;
    case SRCPAINT:
        for (int i = 0; i < n; ++i) to[i] |= from[columns[i]];
        break;
    default:
        for (int i = 0; i < n; ++i) to[i] = from[columns[i]];
        break;
    }
}

QFont CanvasFont(const TFont& font) {
    QFont q = ToQFont(font);
    // Unsmoothed text keeps drawn pictures identical from one machine to the next.
    q.setStyleStrategy(QFont::NoAntialias);
    return q;
}

}  // namespace

void TCanvas::CopyRect(const TRect& dest, const TCanvas* source, const TRect& sourceRect) {
    if (surface_ == nullptr || source == nullptr || source->surface_ == nullptr) return;
    QImage& target = surface_->Image();
    const QImage& origin = source->surface_->Image();
    const AxisPlan ax(dest.Left, dest.Right, sourceRect.Left, sourceRect.Right, target.width(), origin.width());
    const AxisPlan ay(dest.Top, dest.Bottom, sourceRect.Top, sourceRect.Bottom, target.height(), origin.height());
    if (ax.Empty() || ay.Empty()) return;
    const bool sameBitmap = source->surface_ == surface_;
    // A one-to-one copy within one bitmap orders its rows; a scaled one reads from a snapshot.
    const bool inPlace = sameBitmap && ax.Direct() && ay.Direct();
    QImage snapshot;
    if (sameBitmap && !inPlace) snapshot = target.copy();
    uchar* targetBits = target.bits();
    const qsizetype targetStride = target.bytesPerLine();
    const QImage& from = snapshot.isNull() ? origin : snapshot;
    const uchar* sourceBits = from.constBits();
    const qsizetype sourceStride = from.bytesPerLine();
    const int n = ax.Count();
    const bool upwards = inPlace && ay.Offset() < 0;
    std::vector<QRgb> scratch;
    // AND and OR read the destination, whose rows lie a whole scan line apart, further than
    // the processor's own prefetch reaches: ask for the rows ahead.
    const bool readsTarget = CopyMode == SRCAND || CopyMode == SRCPAINT;
    constexpr int kAhead = 2;
    for (int k = 0; k < ay.Count(); ++k) {
        const int y = upwards ? ay.Last() - 1 - k : ay.First() + k;
        const int sy = ay.SourceAt(y);
        QRgb* to = reinterpret_cast<QRgb*>(targetBits + y * targetStride) + ax.First();
        if (readsTarget && k + kAhead < ay.Count()) {
            const uchar* ahead = reinterpret_cast<const uchar*>(to) + (upwards ? -kAhead : kAhead) * targetStride;
            for (size_t at = 0; at < size_t(n) * sizeof(QRgb); at += 64) __builtin_prefetch(ahead + at, 1);
        }
        const QRgb* row = reinterpret_cast<const QRgb*>(sourceBits + sy * sourceStride);
        if (ax.Direct()) {
            CopyRowDirect(to, row + ax.SourceAt(ax.First()), n, CopyMode, inPlace && sy == y, scratch);
        } else {
            CopyRowMapped(to, row, ax.Sources(), n, CopyMode);
        }
    }
    surface_->Changed(Rect(ax.First(), ay.First(), ax.Last(), ay.Last()));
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
    surface_->Changed(area);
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
            painter.fillRect(x, y, metrics.horizontalAdvance(qtext), metrics.height(), ToQColor(Brush.Color));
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
    surface_->Changed(Rect(x, y, x + 1, y + 1));
}

}  // namespace ui
