// The display's frame buffer and pixel writer.
#include "display/rode_rizalay.hpp"

#include <algorithm>

namespace display {

namespace {
// Nine chars hold the terminator; only the eight tag bytes are copied into the frame.
constexpr char FRAME_TAG[FRAME_TAG_SIZE + 1] = "RODERIZA";
}

// The page bytes stay zero from the frame's value initialisation, so all pixels start unlit.
RodeRizalay::RodeRizalay() {
  std::copy_n(FRAME_TAG, FRAME_TAG_SIZE, frame_.begin());
}

void RodeRizalay::draw_pixels(std::span<const Pixel> pixels) {
  dirty_ = true;
  for (const Pixel& p : pixels) draw_pixel(p.point, p.on);
}

void RodeRizalay::fill_solid(Rect area, bool on) {
  dirty_ = true;
  // Clipping first means the loops visit only on-screen pixels, however far off the area lies.
  Rect visible = area.intersect(bounds());
  for (int32_t y = visible.y; y < visible.bottom(); ++y)
    for (int32_t x = visible.x; x < visible.right(); ++x) draw_pixel(x, y, on);
}

bool RodeRizalay::pixel(int32_t x, int32_t y) const {
  // A negative coordinate turns into a large unsigned value, so one comparison per axis rejects
  // both sides.
  if (uint32_t(x) >= uint32_t(WIDTH) || uint32_t(y) >= uint32_t(HEIGHT)) return false;
  return (frame_[FRAME_TAG_SIZE + x + WIDTH * (y >> 3)] >> (y & 7)) & 1;
}

void RodeRizalay::set_render_mode(RenderMode mode) {
  auto index = static_cast<std::size_t>(mode);
  // Mode and blend function change together, so render_mode() always names the blend in use.
  if (index >= BLEND_FUNCTIONS.size()) return;  // not a mode: keep the current one
  mode_ = mode;
  blend_ = BLEND_FUNCTIONS[index];
}

}  // namespace display
