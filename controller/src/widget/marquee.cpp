// Marquee.
#include "widget/marquee.hpp"

#include <algorithm>

#include "display/utf8.hpp"

namespace widget {

std::string animate_text(std::string_view text, std::size_t width, uint64_t frame_count) {
  std::size_t n = display::utf8::length(text);
  if (n <= width) return std::string(text);
  uint64_t over = n - width;
  uint64_t period = 2 * (over + 4);
  uint64_t t = (frame_count / MARQUEE_FRAMES_PER_STEP) % period;
  // The offset is counted in whole characters: forward max(t - 4, 0), a rest at the end, then
  // one character back per step.
  uint64_t offset;
  if (t < over + 4)
    offset = t > 4 ? t - 4 : 0;
  else if (t < over + 8)
    offset = over;
  else
    offset = over - (t - (over + 8));
  return std::string(display::utf8::slice(text, offset, width));
}

}  // namespace widget
