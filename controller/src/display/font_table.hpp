// The glyph table generated at build time from the system's 8 x 16 font (see font.hpp).
#pragma once

#include <cstddef>

#include "display/font.hpp"

namespace display::font_table {

struct Entry {
  char32_t code;
  Glyph glyph;
};

// Sorted by code, printable ASCII first and without gaps.
extern const Entry GLYPHS[];
extern const std::size_t GLYPH_COUNT;

}  // namespace display::font_table
