// Glyph look-up in the generated table.
#include "display/font.hpp"

#include <algorithm>

#include "display/font_table.hpp"

namespace display {

namespace {

constexpr char32_t FIRST_ASCII = 0x20, LAST_ASCII = 0x7E;

const font_table::Entry* find(char32_t c) {
  using font_table::GLYPHS;
  // The table starts with printable ASCII without gaps, so these codes index it directly.
  if (c >= FIRST_ASCII && c <= LAST_ASCII) return &GLYPHS[c - FIRST_ASCII];
  const font_table::Entry* end = GLYPHS + font_table::GLYPH_COUNT;
  // The rest of the table is sorted by code, so a binary search finds it or reports none.
  auto it = std::lower_bound(
      GLYPHS, end, c, [](const font_table::Entry& e, char32_t code) { return e.code < code; });
  return (it != end && it->code == c) ? it : nullptr;
}

}  // namespace

bool has_glyph(char32_t c) {
  return find(c) != nullptr;
}

const Glyph& glyph(char32_t c) {
  const font_table::Entry* e = find(c);
  // A code the font lacks draws as '?' rather than failing.
  return e ? e->glyph : font_table::GLYPHS['?' - FIRST_ASCII].glyph;
}

}  // namespace display
