// The text back-end: turns the 16 x 4 text grid into the display's pixels, and the Terminal
// that draws one text frame per display frame.
//
//   display::Terminal terminal;
//   terminal.clear();                       // repaint every cell, not only the changed ones
//   terminal.draw(rode_rizalay, [&](display::TextGrid& grid, uint64_t frame_count) {
//     widget::title(grid, grid.area().row(0), "Transport");
//   });
//
// Every draw starts from an empty grid and ends by copying all 128 x 64 pixels into the display
// with the render mode Set, so whatever was drawn before is overwritten; splash pictures and
// user views are drawn on top afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "display/draw_command.hpp"
#include "display/text_grid.hpp"

namespace display {

class RodeRizalay;

class TextRenderer {
 public:
  // The next render paints every cell.
  void invalidate() { valid_ = false; }

  // Paints the cells that differ from the previous render into the back-end's own image, then
  // writes that whole image into the display through the pixel writer with render mode Set.
  void render(const TextGrid& grid, RodeRizalay& display);

  // The back-end's image, in the display's page layout.
  const std::array<uint8_t, PAGE_BUFFER_SIZE>& image() const { return image_; }

 private:
  void paint_cell(int32_t col, int32_t row, const Cell& cell);

  std::array<uint8_t, PAGE_BUFFER_SIZE> image_{};
  TextGrid previous_;
  bool valid_ = false;
};

class Terminal {
 public:
  // Frames drawn so far: 0 before the first draw, one more after each.
  uint64_t frame_count() const { return frame_count_; }

  // Forgets what is on screen, so the next draw paints every cell.
  void clear() { renderer_.invalidate(); }

  // Calls draw(grid, frame_count) on an empty grid, then renders the grid into the display.
  template <class Fn>
  void draw(RodeRizalay& display, Fn&& draw) {
    grid_.clear();
    std::forward<Fn>(draw)(grid_, frame_count_);
    renderer_.render(grid_, display);
    ++frame_count_;
  }

  // The grid of the last frame.
  const TextGrid& grid() const { return grid_; }

 private:
  TextGrid grid_;
  TextRenderer renderer_;
  uint64_t frame_count_ = 0;
};

}  // namespace display
