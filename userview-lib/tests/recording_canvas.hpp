// A canvas that keeps what was drawn on it: each image with its place and blend.
#pragma once

#include <cstdint>
#include <vector>

#include "userview/canvas.hpp"

namespace userview::test {

struct Drawn {
  std::vector<uint8_t> rows;
  uint32_t width, height;
  int32_t x, y;
  Blend blend;
  // Lit state of image pixel (column, row).
  bool lit(uint32_t column, uint32_t row) const {
    return (rows[row * ((width + 7) / 8) + column / 8] >> (7 - column % 8)) & 1;
  }
};

class RecordingCanvas : public Canvas {
 public:
  Blend blend() const override { return blend_; }
  void set_blend(Blend blend) override { blend_ = blend; }
  void draw_image(std::span<const uint8_t> rows, uint32_t width, uint32_t height, int32_t x,
                  int32_t y) override {
    drawn.push_back({{rows.begin(), rows.end()}, width, height, x, y, blend_});
  }
  std::vector<Drawn> drawn;

 private:
  Blend blend_ = Blend::Set;
};

}  // namespace userview::test
