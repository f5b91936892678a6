// Writing text into the cell grid.
#include "display/text_grid.hpp"

#include "display/utf8.hpp"

namespace display {

// Cells are stored row by row, so (col, row) maps to index row * 16 + col; (3, 2) is cells_[35]. A
// negative or too-large coordinate gives nullptr rather than a cell from a neighbouring row.
Cell* TextGrid::cell(int32_t col, int32_t row) {
  if (col < 0 || col >= COLUMNS || row < 0 || row >= ROWS) return nullptr;
  return &cells_[row * COLUMNS + col];
}

const Cell* TextGrid::cell(int32_t col, int32_t row) const {
  // Reuses the bounds check of the non-const overload, which only computes an address and writes
  // nothing.
  return const_cast<TextGrid*>(this)->cell(col, row);
}

int32_t TextGrid::put_text(int32_t col, int32_t row, std::string_view text, Style style,
                           int32_t max_columns) {
  int32_t used = 0;
  // used counts characters whether written or dropped. From col 14, "abcd" fills columns 14 and
  // 15, drops c and d, and returns 4.
  for (std::size_t pos = 0; pos < text.size() && used < max_columns; ++used) {
    char32_t c = utf8::next(text, pos);
    if (Cell* target = cell(col + used, row)) *target = {c, style};
  }
  return used;
}

void TextGrid::set_style(Rect area, Style style) {
  // Clipping to the grid first keeps every cell() lookup in the loop inside the grid, so its
  // result is not dereferenced as null.
  Rect visible = area.intersect(this->area());
  for (int32_t r = visible.y; r < visible.bottom(); ++r)
    for (int32_t c = visible.x; c < visible.right(); ++c) cell(c, r)->style = style;
}

std::string TextGrid::row_text(int32_t row) const {
  std::string out;
  for (int32_t col = 0; col < COLUMNS; ++col) {
    const Cell* c = cell(col, row);
    // Reached only for a row outside the grid, which yields an empty string.
    if (!c) break;
    char32_t ch = c->ch;
    if (ch < 0x80) {
      out += char(ch);
    } else if (ch < 0x800) {
      // Two-byte form: U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
      out += char(0xC0 | ch >> 6), out += char(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
      out += char(0xE0 | ch >> 12), out += char(0x80 | ((ch >> 6) & 0x3F));
      out += char(0x80 | (ch & 0x3F));
    } else {
      out += char(0xF0 | ch >> 18), out += char(0x80 | ((ch >> 12) & 0x3F));
      out += char(0x80 | ((ch >> 6) & 0x3F)), out += char(0x80 | (ch & 0x3F));
    }
  }
  return out;
}

}  // namespace display
