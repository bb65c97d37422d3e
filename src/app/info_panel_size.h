// The explanation panel's size from its lines as they are drawn.
#pragma once

#include <vector>

#include "platform/ui/rich_edit.h"

struct InfoPanelSize {
    int Width = 0;
    int Height = 0;
    bool operator==(const InfoPanelSize&) const = default;
};

// Lines one tallest line apart, the panel (L + 1) x 1.18 lines high. A width of 0 widens the
// panel to its widest line and the margin; at a given width, each row a line wraps into adds
// one line.
InfoPanelSize InfoPanelSizeFor(const std::vector<ui::TLineExtent>& lines, int width, int margin);
