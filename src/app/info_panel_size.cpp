/*
 * Computes the panel size in two passes: the tallest line first, then the width and the wrapped
 * rows.
 */
#include "app/info_panel_size.h"

#include <algorithm>

InfoPanelSize InfoPanelSizeFor(const std::vector<ui::TLineExtent>& lines, int width, int margin) {
    int lineHeight = 1;
    for (const ui::TLineExtent& line : lines) lineHeight = std::max(lineHeight, line.Height);
    InfoPanelSize size{width, static_cast<int>((static_cast<double>(lines.size()) + 1) * lineHeight * 1.18)};
    for (const ui::TLineExtent& line : lines) {
        if (width == 0 && size.Width < line.Width + margin) size.Width = line.Width + margin;
        const int room = size.Width - margin;
        if (line.Width <= room) continue;
        // Without room for a character every line wraps, and only once is counted.
        const int extraRows = room > 0 ? (line.Width - 1) / room : 1;
        size.Height += extraRows * lineHeight;
    }
    return size;
}
