// User-view composition onto the display.
#include "display/display_canvas.hpp"

#include "display/image.hpp"

namespace display {

namespace {

// These asserts make the plain value casts below map each blend to the render mode of the same
// name.
static_assert(uint8_t(userview::Blend::Set) == uint8_t(RenderMode::Set));
static_assert(uint8_t(userview::Blend::Sum) == uint8_t(RenderMode::Sum));
static_assert(uint8_t(userview::Blend::Xnor) == uint8_t(RenderMode::Xnor));

}  // namespace

userview::Blend DisplayCanvas::blend() const {
  return userview::Blend(uint8_t(display_.render_mode()));
}

// set_render_mode ignores values outside the table, so an unknown blend keeps the current mode.
void DisplayCanvas::set_blend(userview::Blend blend) {
  display_.set_render_mode(RenderMode(uint8_t(blend)));
}

void DisplayCanvas::draw_image(std::span<const uint8_t> rows, uint32_t width, uint32_t height,
                               int32_t x, int32_t y) {
  display::draw_image(display_, ImageView{rows, width, height}, Point{x, y});
}

}  // namespace display
