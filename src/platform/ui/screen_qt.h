// The Qt side of the screen's cursors, for the layer's own controls.
#pragma once

#include <QCursor>

#include "platform/ui/screen.h"

namespace ui {

// A cursor index as a Qt cursor: the built-in shapes, or the registered picture (the default
// arrow when the index has none).
QCursor ToQCursor(TCursor cursor);

}  // namespace ui
