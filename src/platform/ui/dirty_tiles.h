// Internal: the parts of a picture drawn on since its last repaint, as a grid of tiles. A
// scene tick makes hundreds of small copies; marking tiles costs a few stores each, and the
// repaint gets them as one region built in a single pass (Qt's region union of that many
// rectangles one by one would cost more than the copies).
#pragma once

#include <QRegion>
#include <QVector>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace ui::detail {

class DirtyTiles {
public:
    static constexpr int Tile = 16;

    // Marks the tiles that [left, right) x [top, bottom) touches in a picture of that size;
    // true when nothing was marked before.
    bool Mark(int left, int top, int right, int bottom, int width, int height) {
        if (width != width_ || height != height_) Resize(width, height);
        left = std::max(left, 0), top = std::max(top, 0);
        right = std::min(right, width_), bottom = std::min(bottom, height_);
        if (left >= right || top >= bottom) return false;
        const bool first = !any_;
        for (int row = top / Tile; row <= (bottom - 1) / Tile; ++row) {
            uint8_t* line = &marks_[size_t(row) * size_t(columns_)];
            std::fill(line + left / Tile, line + (right - 1) / Tile + 1, uint8_t(1));
        }
        any_ = true;
        return first;
    }

    // The marked tiles as one region (runs of tiles per row of tiles), and no marks left.
    QRegion Take() {
        QVector<QRect> runs;
        for (int row = 0; any_ && row < rows_; ++row) {
            uint8_t* line = &marks_[size_t(row) * size_t(columns_)];
            const int top = row * Tile, height = std::min(Tile, height_ - top);
            for (int column = 0; column < columns_;) {
                if (line[column] == 0) {
                    ++column;
                    continue;
                }
                const int start = column;
                while (column < columns_ && line[column] != 0) line[column++] = 0;
                const int left = start * Tile;
                runs.append(QRect(left, top, std::min(column * Tile, width_) - left, height));
            }
        }
        any_ = false;
        QRegion region;
        region.setRects(runs.constData(), int(runs.size()));
        return region;
    }

private:
    void Resize(int width, int height) {
        width_ = std::max(width, 0), height_ = std::max(height, 0);
        columns_ = (width_ + Tile - 1) / Tile, rows_ = (height_ + Tile - 1) / Tile;
        marks_.assign(size_t(columns_) * size_t(rows_), 0);
    }

    int width_ = 0;
    int height_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    bool any_ = false;
    std::vector<uint8_t> marks_;
};

}  // namespace ui::detail
