// The display as the canvas user views are composed onto: their images go through the pixel
// writer with the display's render mode, so Sum adds lit pixels and Xnor inverts under them.
#pragma once

#include "display/rode_rizalay.hpp"
#include "userview/canvas.hpp"

namespace display {

class DisplayCanvas : public userview::Canvas {
 public:
  explicit DisplayCanvas(RodeRizalay& display) : display_(display) {}

  userview::Blend blend() const override;
  void set_blend(userview::Blend blend) override;
  void draw_image(std::span<const uint8_t> rows, uint32_t width, uint32_t height, int32_t x,
                  int32_t y) override;

 private:
  RodeRizalay& display_;
};

}  // namespace display
