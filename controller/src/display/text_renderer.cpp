// Text cells to pixels: glyph, style modifiers and one-bit colours, in page layout.
#include "display/text_renderer.hpp"

#include "display/font.hpp"
#include "display/rode_rizalay.hpp"

namespace display {

void TextRenderer::render(const TextGrid& grid, RodeRizalay& display) {
  for (int32_t row = 0; row < TextGrid::ROWS; ++row)
    for (int32_t col = 0; col < TextGrid::COLUMNS; ++col) {
      const Cell& cell = *grid.cell(col, row);
      if (!valid_ || cell != *previous_.cell(col, row)) paint_cell(col, row, cell);
    }
  previous_ = grid;
  valid_ = true;

  ScopedRenderMode set_mode(display, RenderMode::Set);
  for (int32_t y = 0; y < HEIGHT; ++y) {
    const uint8_t* band = image_.data() + WIDTH * (y >> 3);
    int shift = y & 7;
    for (int32_t x = 0; x < WIDTH; ++x) display.draw_pixel(x, y, (band[x] >> shift) & 1);
  }
}

void TextRenderer::paint_cell(int32_t col, int32_t row, const Cell& cell) {
  // The cell's 16 pixel rows, leftmost pixel in the top bit, 1 = foreground.
  std::array<uint8_t, CELL_HEIGHT> ink = glyph(cell.ch).rows;
  const Style& s = cell.style;
  if (s.has(BOLD))
    for (uint8_t& r : ink) r |= uint8_t(r >> 1);
  if (s.has(UNDERLINED)) ink[UNDERLINE_ROW] = 0xFF;
  if (s.has(CROSSED_OUT)) ink[STRIKETHROUGH_ROW] = 0xFF;
  uint8_t fg = s.fg ? 0xFF : 0x00, bg = s.bg ? 0xFF : 0x00;
  for (uint8_t& r : ink) r = uint8_t((r & fg) | (~r & bg));

  // Transpose into two page bands of eight columns: bit k of a page byte is pixel row k.
  for (int32_t band = 0; band < 2; ++band) {
    uint8_t* out = image_.data() + WIDTH * (2 * row + band) + CELL_WIDTH * col;
    for (int32_t i = 0; i < CELL_WIDTH; ++i) {
      uint8_t byte = 0;
      for (int32_t k = 0; k < 8; ++k) byte |= uint8_t(((ink[8 * band + k] >> (7 - i)) & 1) << k);
      out[i] = byte;
    }
  }
}

}  // namespace display
