// Colour to one-bit conversion: a colour is lit when its luma is at least half scale.
#pragma once

#include <cstdint>

namespace display {

// 8-bit red, green and blue; luma = (77 r + 150 g + 29 b + 128) >> 8, lit from 128 up.
constexpr bool luma_on(uint8_t r, uint8_t g, uint8_t b) {
  return ((77u * r + 150u * g + 29u * b + 128u) >> 8) >= 128u;
}

// A 16-bit RGB565 colour, widened to 8 bits per channel by repeating its top bits.
constexpr bool rgb565_on(uint16_t c) {
  uint8_t r5 = c >> 11, g6 = (c >> 5) & 0x3F, b5 = c & 0x1F;
  return luma_on(uint8_t(r5 << 3 | r5 >> 2), uint8_t(g6 << 2 | g6 >> 4),
                 uint8_t(b5 << 3 | b5 >> 2));
}

}  // namespace display
