// How tree and list views keep their items in order.
#pragma once

#include <cstdint>

namespace ui {

enum TSortType : uint8_t { stNone, stData, stText, stBoth };

}  // namespace ui
