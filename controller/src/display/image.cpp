// Clipped one-bit image drawing.
#include "display/image.hpp"

#include <algorithm>

#include "display/rode_rizalay.hpp"

namespace display {

uint32_t ImageView::rows() const {
  uint32_t s = stride();
  if (s == 0) return 0;
  return std::min<uint64_t>(height, bytes.size() / s);
}

void draw_image(RodeRizalay& display, const ImageView& image, Point top_left) {
  display.set_dirty(true);
  // Clip in 64 bits: a far-off position plus a large size must not wrap.
  int64_t x0 = std::max<int64_t>(top_left.x, 0);
  int64_t y0 = std::max<int64_t>(top_left.y, 0);
  int64_t x1 = std::min<int64_t>(int64_t(top_left.x) + image.width, WIDTH);
  int64_t y1 = std::min<int64_t>(int64_t(top_left.y) + image.rows(), HEIGHT);
  for (int64_t y = y0; y < y1; ++y) {
    uint32_t sy = uint32_t(y - top_left.y);
    for (int64_t x = x0; x < x1; ++x)
      display.draw_pixel(int32_t(x), int32_t(y), image.pixel(uint32_t(x - top_left.x), sy));
  }
}

}  // namespace display
