// One-bit images drawn onto the display at signed positions, clipped at its edges.
#pragma once

#include <cstdint>
#include <span>

#include "display/geometry.hpp"

namespace display {

class RodeRizalay;

// Rows of stride() bytes from the top, leftmost pixel in the most significant bit; a set bit is
// a lit pixel. Rows the bytes do not cover count as missing.
struct ImageView {
  std::span<const uint8_t> bytes;
  uint32_t width = 0;
  uint32_t height = 0;

  uint32_t stride() const { return (width + 7) / 8; }
  // Rows actually present: at most height, at most what the bytes hold.
  uint32_t rows() const;
  bool pixel(uint32_t x, uint32_t y) const {
    return (bytes[y * stride() + x / 8] >> (7 - x % 8)) & 1;
  }
};

// Writes every image pixel that lands on the display (lit or not) through the pixel writer, so
// the render mode decides what an unlit pixel does. Source pixels keep their place: an image at
// (-5, -5) shows from its sixth row and column on.
void draw_image(RodeRizalay& display, const ImageView& image, Point top_left);

}  // namespace display
