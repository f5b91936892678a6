// Points and rectangles of the display and of its text grid: pixels or cells, signed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

namespace display {

struct Point {
  int32_t x = 0, y = 0;
  friend bool operator==(Point, Point) = default;
};

// Left/top edge included, width/height cells or pixels to the right and below; an empty
// rectangle has width or height <= 0.
struct Rect {
  int32_t x = 0, y = 0, width = 0, height = 0;

  int32_t right() const { return x + width; }    // first column past the rectangle
  int32_t bottom() const { return y + height; }  // first row past the rectangle
  bool empty() const { return width <= 0 || height <= 0; }

  Rect intersect(Rect o) const {
    int32_t l = std::max(x, o.x), t = std::max(y, o.y);
    int32_t r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
    return {l, t, std::max(r - l, 0), std::max(b - t, 0)};
  }
  // Row i of the rectangle, one unit high (empty when i is outside).
  Rect row(int32_t i) const {
    return (i < 0 || i >= height) ? Rect{x, y, width, 0} : Rect{x, y + i, width, 1};
  }
  // The first n rows and the rest.
  std::pair<Rect, Rect> split_top(int32_t n) const {
    n = std::clamp(n, 0, std::max(height, 0));
    return {{x, y, width, n}, {x, y + n, width, height - n}};
  }
  friend bool operator==(Rect, Rect) = default;
};

}  // namespace display
