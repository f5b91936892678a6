// What a user view is composed onto: a one-bit display with a blend mode for the pixels drawn.
#pragma once

#include <cstdint>
#include <span>

namespace userview {

// Set writes lit and unlit pixels, Sum adds lit pixels, Xnor inverts where the source is lit.
enum class Blend : uint8_t { Set = 0, Sum = 1, Xnor = 2 };

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual Blend blend() const = 0;
  virtual void set_blend(Blend blend) = 0;
  // A one-bit image: rows of (width + 7) / 8 bytes, leftmost pixel in the most significant bit,
  // as many rows as the bytes hold (at most height), its top-left corner at (x, y), clipped at
  // the canvas edges.
  virtual void draw_image(std::span<const uint8_t> rows, uint32_t width, uint32_t height, int32_t x,
                          int32_t y) = 0;
};

}  // namespace userview
