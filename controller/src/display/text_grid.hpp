// The text grid: 16 columns by 4 rows of 8 x 16-pixel cells, each one character with its style.
// Screens and widgets write into a grid; the Terminal (text_renderer.hpp) turns it into pixels.
//
//   grid.put_text(col, row, "BPM: 120.0", Style{});          // clipped to the grid
//   grid.put_text(0, 1, name, Style{}.with(UNDERLINED), 16);  // at most 16 characters
//   grid.set_style({0, 2, 16, 1}, Style::inverted());         // a highlighted row
//
// Text is UTF-8, one character per cell; characters the font lacks draw as '?'.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "display/geometry.hpp"

namespace display {

enum Modifier : uint8_t {
  BOLD = 1 << 0,         // glyph thickened by one pixel to the right
  UNDERLINED = 1 << 1,   // cell row 13 lit in the foreground
  CROSSED_OUT = 1 << 2,  // cell row 8 lit in the foreground
};

// One-bit colours: fg is what glyph pixels show, bg what the rest of the cell shows (lit or not).
struct Style {
  bool fg = true;
  bool bg = false;
  uint8_t modifiers = 0;

  static constexpr Style inverted() { return {false, true, 0}; }
  constexpr Style with(uint8_t m) const { return {fg, bg, uint8_t(modifiers | m)}; }
  constexpr Style without(uint8_t m) const { return {fg, bg, uint8_t(modifiers & ~m)}; }
  // Swaps foreground and background.
  constexpr Style invert() const { return {bg, fg, modifiers}; }
  constexpr bool has(uint8_t m) const { return (modifiers & m) == m; }
  friend constexpr bool operator==(Style, Style) = default;
};

struct Cell {
  char32_t ch = U' ';
  Style style{};
  friend constexpr bool operator==(const Cell&, const Cell&) = default;
};

class TextGrid {
 public:
  static constexpr int32_t COLUMNS = 16;
  static constexpr int32_t ROWS = 4;
  static constexpr Rect area() { return {0, 0, COLUMNS, ROWS}; }

  // Every cell a space in the default style.
  void clear() { cells_.fill(Cell{}); }

  // The cell at (col, row), or nullptr outside the grid.
  Cell* cell(int32_t col, int32_t row);
  const Cell* cell(int32_t col, int32_t row) const;

  // Writes up to max_columns characters of text from (col, row) onwards in the given style;
  // characters falling outside the grid are dropped. Returns the number of characters written
  // or dropped, i.e. the columns the text took.
  int32_t put_text(int32_t col, int32_t row, std::string_view text, Style style,
                   int32_t max_columns = COLUMNS);

  // Sets the style of every cell of the area inside the grid.
  void set_style(Rect area, Style style);

  // The characters of one row as UTF-8 (for tests and tools).
  std::string row_text(int32_t row) const;

  friend bool operator==(const TextGrid&, const TextGrid&) = default;

 private:
  std::array<Cell, COLUMNS * ROWS> cells_{};
};

}  // namespace display
