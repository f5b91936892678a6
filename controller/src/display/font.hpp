// The one font of the display: 8 x 16 pixel glyphs, one per text cell.
//
// Cell rows 0..15 from the top: the baseline is row 11, the underline row 13 and the
// strikethrough row 8. The glyphs come from the system's unifont at build time and cover
// printable ASCII, Latin letters with diacritics, Greek, Cyrillic, typographic punctuation,
// arrows, box drawing, block elements, geometric shapes and braille.
#pragma once

#include <array>
#include <cstdint>

namespace display {

inline constexpr int32_t CELL_WIDTH = 8;
inline constexpr int32_t CELL_HEIGHT = 16;
inline constexpr int32_t BASELINE_ROW = 11;
inline constexpr int32_t UNDERLINE_ROW = 13;
inline constexpr int32_t STRIKETHROUGH_ROW = 8;

// Row 0 at the top, leftmost pixel in the most significant bit.
struct Glyph {
  std::array<uint8_t, CELL_HEIGHT> rows{};
};

bool has_glyph(char32_t c);
// The glyph of c, or that of '?' when the font has none.
const Glyph& glyph(char32_t c);

}  // namespace display
