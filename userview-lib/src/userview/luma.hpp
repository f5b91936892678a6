// Colour to one bit: lit when the luma (77 r + 150 g + 29 b + 128) / 256 is at least 128.
#pragma once

#include <cstdint>

namespace userview {

constexpr bool luma_lit(uint8_t r, uint8_t g, uint8_t b) {
  return (77u * r + 150u * g + 29u * b + 128u) / 256u >= 128u;
}

}  // namespace userview
