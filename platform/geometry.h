#pragma once
// A screen rectangle in pixels, independent of SDL so that layout logic tests without a display.

#include <cstdint>

namespace orel {

struct rect {
  int32_t x = 0, y = 0, w = 0, h = 0;

  bool contains(int32_t px, int32_t py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  bool operator==(const rect&) const = default;
};

}  // namespace orel
