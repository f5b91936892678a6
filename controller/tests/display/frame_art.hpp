// Test helpers: parts of the display as ASCII art, '#' for a lit pixel and '.' for a dark one.
#pragma once

#include <string>

#include "display/rode_rizalay.hpp"

namespace display_test {

// Rows of the area joined by '\n', each row ending with '\n'.
inline std::string art(const display::RodeRizalay& d, display::Rect area) {
  std::string out;
  for (int32_t y = area.y; y < area.bottom(); ++y) {
    for (int32_t x = area.x; x < area.right(); ++x) out += d.pixel(x, y) ? '#' : '.';
    out += '\n';
  }
  return out;
}

inline int lit_count(const display::RodeRizalay& d, display::Rect area) {
  int n = 0;
  for (int32_t y = area.y; y < area.bottom(); ++y)
    for (int32_t x = area.x; x < area.right(); ++x) n += d.pixel(x, y);
  return n;
}

}  // namespace display_test
