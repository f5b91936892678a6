// Build-time generator of the display font: reads the 8 x 16 glyphs of a .hex font file and
// writes the subset the controller draws as a C++ table.
//
//   font_table_gen <unifont.hex> <output.cpp>
//
// Text glyphs are moved up by two rows so that their baseline sits on cell row 11 (the .hex font
// puts it on row 13), leaving row 13 for the underline. Box drawing, block
// elements and braille fill the whole cell to tile with their neighbours and stay in place.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Range {
  char32_t first, last;
  bool tiles;  // fills the cell edge to edge: never moved
};

// What the screens draw: printable ASCII, Latin letters with diacritics, Greek, Cyrillic,
// typographic punctuation, arrows, box drawing, block elements, geometric shapes, braille.
constexpr Range RANGES[] = {
    {0x0020, 0x007E, false}, {0x00A0, 0x017F, false}, {0x0370, 0x03FF, false},
    {0x0400, 0x045F, false}, {0x2010, 0x205E, false}, {0x2190, 0x21FF, false},
    {0x2500, 0x257F, true},  {0x2580, 0x259F, true},  {0x25A0, 0x25FF, false},
    {0x2800, 0x28FF, true},
};
constexpr int RAISE_ROWS = 2;

using Rows = std::array<uint8_t, 16>;

const Range* range_of(char32_t c) {
  for (const Range& r : RANGES)
    if (c >= r.first && c <= r.last) return &r;
  return nullptr;
}

// Moves a glyph up by RAISE_ROWS: first through empty rows at the top; for glyphs with marks
// at the top (accented capitals) by closing the gap under the mark down to one row, then by
// merging repeated rows within the mark (a two-row diaeresis becomes one row), and at last by
// closing the gap entirely. A tall mark that still does not fit leaves its glyph one row lower.
Rows raise(const Rows& rows) {
  std::vector<uint8_t> r(rows.begin(), rows.end());
  int removed = 0;
  while (removed < RAISE_ROWS && r.front() == 0) r.erase(r.begin()), ++removed;
  auto first_gap = [&] {
    std::size_t i = 0;
    while (i < r.size() && r[i] != 0) ++i;
    return i;
  };
  for (std::size_t g = first_gap(); removed < RAISE_ROWS && g + 1 < r.size() && r[g + 1] == 0;)
    r.erase(r.begin() + g), ++removed;  // gap rows beyond one
  for (std::size_t g = first_gap(); removed < RAISE_ROWS && g-- > 1;)
    if (r[g] == r[g - 1]) r.erase(r.begin() + g), ++removed;
  if (std::size_t g = first_gap(); removed < RAISE_ROWS && g + 1 < r.size() && r[g + 1] != 0)
    r.erase(r.begin() + g), ++removed;  // the mark then sits on the letter
  Rows out{};
  std::copy(r.begin(), r.end(), out.begin());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: font_table_gen <font.hex> <output.cpp>\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "font_table_gen: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::map<char32_t, Rows> glyphs;
  std::string line;
  while (std::getline(in, line)) {
    auto colon = line.find(':');
    // Only 8-pixel-wide glyphs: 32 hex digits after the code.
    if (colon == std::string::npos || line.size() - colon - 1 != 32) continue;
    auto code = char32_t(std::stoul(line.substr(0, colon), nullptr, 16));
    const Range* range = range_of(code);
    if (!range) continue;
    Rows rows{};
    for (std::size_t i = 0; i < rows.size(); ++i)
      rows[i] = uint8_t(std::stoul(line.substr(colon + 1 + 2 * i, 2), nullptr, 16));
    glyphs[code] = range->tiles ? rows : raise(rows);
  }
  for (char32_t c = 0x20; c <= 0x7E; ++c)
    if (!glyphs.count(c)) {
      std::cerr << "font_table_gen: the font lacks printable ASCII\n";
      return 1;
    }

  std::ofstream out(argv[2]);
  out << "// Generated at build time by font_table_gen from " << argv[1] << ".\n"
      << "#include \"display/font_table.hpp\"\n\nnamespace display::font_table {\n\n"
      << "const Entry GLYPHS[] = {\n";
  char buf[16];
  for (const auto& [code, rows] : glyphs) {
    std::snprintf(buf, sizeof buf, "0x%04X", unsigned(code));
    out << "    {" << buf << ", {{";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      std::snprintf(buf, sizeof buf, "%s0x%02X", i ? ", " : "", rows[i]);
      out << buf;
    }
    out << "}}},\n";
  }
  out << "};\n\nconst std::size_t GLYPH_COUNT = " << glyphs.size()
      << ";\n\n}  // namespace display::font_table\n";
  return out ? 0 : 1;
}
