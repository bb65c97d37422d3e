#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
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

// The destination pixels [First, Last) of a one-to-one axis that have a source pixel; each
// reads the source at its own coordinate plus Offset.
struct DirectSpan {
    int First = 0;
    int Last = 0;
    int64_t Offset = 0;
    bool Empty() const { return First >= Last; }
    bool operator==(const DirectSpan&) const = default;
};

// Equal extents of one sign: neither scaled nor mirrored.
bool OneToOne(int d0, int d1, int s0, int s1) { return int64_t(d1) - d0 == int64_t(s1) - s0; }

DirectSpan ClipOneToOne(int d0, int d1, int s0, int s1, int destExtent, int sourceExtent) {
    const int64_t destStart = std::min(d0, d1), destEnd = std::max(d0, d1);
    DirectSpan span;
    span.Offset = int64_t(std::min(s0, s1)) - destStart;
    const int64_t lo = std::max({destStart, int64_t(0), -span.Offset});
    const int64_t hi = std::min({destEnd, int64_t(destExtent), sourceExtent - span.Offset});
    if (lo < hi) span.First = int(lo), span.Last = int(hi);
    return span;
}

// One axis of a rectangle copy, clipped once to both rasters: the destination pixels
// [first, last) that have a source pixel, and where each one reads. A negative extent on one
// side only mirrors; differing extents scale nearest-neighbour.
class AxisPlan {
public:
    AxisPlan(int d0, int d1, int s0, int s1, int destExtent, int sourceExtent) {
        if (OneToOne(d0, d1, s0, s1)) {
            direct_ = true;
            const DirectSpan span = ClipOneToOne(d0, d1, s0, s1, destExtent, sourceExtent);
            first_ = span.First, last_ = span.Last, offset_ = span.Offset;
            return;
        }
        const int64_t dl = int64_t(d1) - d0, sl = int64_t(s1) - s0;
        if (dl == 0 || sl == 0) return;
        const bool mirrored = (dl < 0) != (sl < 0);
        const int64_t destStart = dl < 0 ? d1 : d0, destLength = dl < 0 ? -dl : dl;
        const int64_t sourceStart = sl < 0 ? s1 : s0, sourceLength = sl < 0 ? -sl : sl;
        const int64_t lo = std::max<int64_t>(destStart, 0);
        const int64_t hi = std::min<int64_t>(destStart + destLength, destExtent);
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

// Four pixels, for whole-pixel bit operations the compiler keeps in vector registers.
typedef uint32_t Quad __attribute__((vector_size(16), aligned(4), may_alias));

// AND (or OR) of n pixels into to, eight pixels a step. Every bitmap holds opaque RGB32
// pixels (each writer sets the alpha byte), so whole-pixel operations keep them opaque.
template <bool And>
void CombineRow(QRgb* to, const QRgb* from, int n) {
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

// to := (to AND mask) OR picture over n pixels: a masked picture's two copies in one pass.
void MaskRow(QRgb* to, const QRgb* mask, const QRgb* picture, int n) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        Quad* t = reinterpret_cast<Quad*>(to + i);
        const Quad* m = reinterpret_cast<const Quad*>(mask + i);
        const Quad* p = reinterpret_cast<const Quad*>(picture + i);
        const Quad low = (t[0] & m[0]) | p[0], high = (t[1] & m[1]) | p[1];
        t[0] = low;
        t[1] = high;
    }
    for (; i < n; ++i) to[i] = (to[i] & mask[i]) | picture[i];
}

// AND and OR read the destination, whose rows lie a whole scan line apart, further than
// the processor's own prefetch reaches: the rows ahead are asked for.
constexpr int RowsAhead = 2;

void PrefetchRow(const uchar* row, int first, int n) {
    constexpr uintptr_t Line = 64;
    const uintptr_t end = uintptr_t(row) + uintptr_t(first + n) * sizeof(QRgb);
    for (uintptr_t at = (uintptr_t(row) + uintptr_t(first) * sizeof(QRgb)) & ~(Line - 1); at < end; at += Line) {
        __builtin_prefetch(reinterpret_cast<const void*>(at), 1);
    }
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

QFont BitmapFont(const TFont& font) {
    QFont q = ToQFont(font);
    // Unsmoothed text keeps drawn pictures identical from one machine to the next.
    q.setStyleStrategy(QFont::NoAntialias);
    return q;
}

// The font and device text is measured with: those it is drawn with on this canvas.
QFontMetricsF DrawingMetrics(const TFont& font, bool onBitmap, const QWidget* drawnBy) {
    detail::EnsureQtApplication();
    if (onBitmap) return QFontMetricsF(BitmapFont(font));
    const QFont drawn = DrawnFont(font, drawnBy);
    return drawnBy != nullptr ? QFontMetricsF(drawn, drawnBy) : QFontMetricsF(drawn);
}

// The common copy, a scene's repair among them: one to one from another bitmap, row by row.
// A scene makes thousands of these small copies at every tick, and the general loop's
// choices per row cost a fifth of the tick more.
void CopyRows(QImage& target, const QImage& origin, const AxisPlan& ax, const AxisPlan& ay) {
    const qsizetype targetStride = target.bytesPerLine(), sourceStride = origin.bytesPerLine();
    uchar* to = target.bits() + ay.First() * targetStride + ax.First() * qsizetype(sizeof(QRgb));
    const uchar* from =
        origin.constBits() + ay.SourceAt(ay.First()) * sourceStride + ax.SourceAt(ax.First()) * qsizetype(sizeof(QRgb));
    const size_t bytes = size_t(ax.Count()) * sizeof(QRgb);
    for (int k = 0; k < ay.Count(); ++k, to += targetStride, from += sourceStride) std::memcpy(to, from, bytes);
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
    if (!sameBitmap && ax.Direct() && ay.Direct() && CopyMode != SRCAND && CopyMode != SRCPAINT) {
        CopyRows(target, origin, ax, ay);
        surface_->Changed(Rect(ax.First(), ay.First(), ax.Last(), ay.Last()));
        return;
    }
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
    const bool readsTarget = CopyMode == SRCAND || CopyMode == SRCPAINT;
    for (int k = 0; k < ay.Count(); ++k) {
        const int y = upwards ? ay.Last() - 1 - k : ay.First() + k;
        const int sy = ay.SourceAt(y);
        QRgb* to = reinterpret_cast<QRgb*>(targetBits + y * targetStride) + ax.First();
        if (readsTarget && k + RowsAhead < ay.Count()) {
            PrefetchRow(targetBits + (upwards ? y - RowsAhead : y + RowsAhead) * targetStride, ax.First(), n);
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

void TCanvas::CopyRectMasked(const TRect& dest, const TCanvas* mask, const TCanvas* picture, const TRect& sourceRect) {
    if (CopyMaskedInOnePass(dest, mask, picture, sourceRect)) return;
    const TCopyMode mode = CopyMode;
    CopyMode = SRCAND;
    CopyRect(dest, mask, sourceRect);
    CopyMode = SRCPAINT;
    CopyRect(dest, picture, sourceRect);
    CopyMode = mode;
}

bool TCanvas::CopyMaskedInOnePass(const TRect& dest, const TCanvas* mask, const TCanvas* picture,
                                  const TRect& sourceRect) {
    if (!OneToOne(dest.Left, dest.Right, sourceRect.Left, sourceRect.Right) ||
        !OneToOne(dest.Top, dest.Bottom, sourceRect.Top, sourceRect.Bottom)) {
        return false;
    }
    // Reading the target while writing it would need the two passes' order.
    if (surface_ == nullptr || mask == nullptr || picture == nullptr || mask->surface_ == nullptr ||
        picture->surface_ == nullptr || mask->surface_ == surface_ || picture->surface_ == surface_) {
        return false;
    }
    const QImage& maskImage = mask->surface_->Image();
    const QImage& pictureImage = picture->surface_->Image();
    const int width = surface_->Width(), height = surface_->Height();
    const auto across = [&](int sourceWidth) {
        return ClipOneToOne(dest.Left, dest.Right, sourceRect.Left, sourceRect.Right, width, sourceWidth);
    };
    const auto down = [&](int sourceHeight) {
        return ClipOneToOne(dest.Top, dest.Bottom, sourceRect.Top, sourceRect.Bottom, height, sourceHeight);
    };
    const DirectSpan ax = across(maskImage.width()), ay = down(maskImage.height());
    // Mask and picture of other sizes may clip apart: only the two passes give that result.
    if (ax != across(pictureImage.width()) || ay != down(pictureImage.height())) return false;
    if (ax.Empty() || ay.Empty()) return true;

    QImage& target = surface_->Image();
    uchar* targetBits = target.bits();
    const qsizetype targetStride = target.bytesPerLine();
    const uchar* maskBits = maskImage.constBits();
    const qsizetype maskStride = maskImage.bytesPerLine();
    const uchar* pictureBits = pictureImage.constBits();
    const qsizetype pictureStride = pictureImage.bytesPerLine();
    const int n = ax.Last - ax.First;
    const int64_t sx = ax.First + ax.Offset;
    for (int y = ay.First; y < ay.Last; ++y) {
        if (y + RowsAhead < ay.Last) PrefetchRow(targetBits + (y + RowsAhead) * targetStride, ax.First, n);
        const int64_t sy = y + ay.Offset;
        QRgb* to = reinterpret_cast<QRgb*>(targetBits + y * targetStride) + ax.First;
        MaskRow(to, reinterpret_cast<const QRgb*>(maskBits + sy * maskStride) + sx,
                reinterpret_cast<const QRgb*>(pictureBits + sy * pictureStride) + sx, n);
    }
    surface_->Changed(Rect(ax.First, ay.First, ax.Last, ay.Last));
    return true;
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
    const QFont font = BitmapFont(Font);
    const QFontMetrics metrics(font);
    {
        QPainter painter(&surface_->Image());
        if (Brush.Style != bsClear) {
            painter.fillRect(x, y, TextWidth(text), metrics.height(), ToQColor(Brush.Color));
        }
        painter.setFont(font);
        painter.setPen(ToQColor(Font.Color));
        painter.drawText(x, y + metrics.ascent(), detail::ToQt(text));
    }
    surface_->Changed();
}

int TCanvas::TextWidth(const std::string& text) const {
    // Advances are fractional: a width rounded down would wrap the text it was taken for.
    const qreal width = DrawingMetrics(Font, surface_ != nullptr, drawnBy_).horizontalAdvance(detail::ToQt(text));
    return static_cast<int>(std::ceil(width));
}

int TCanvas::TextHeight([[maybe_unused]] const std::string& text) const {
    // The font's cell height, whatever the text: what the system's text extent reports.
    return static_cast<int>(std::ceil(DrawingMetrics(Font, surface_ != nullptr, drawnBy_).height()));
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
