// Lines, paragraphs and titles.
#include "widget/text.hpp"

#include <algorithm>

#include "display/utf8.hpp"

namespace widget {

std::size_t Line::width() const {
  std::size_t n = 0;
  for (const Span& s : spans) n += display::utf8::length(s.text);
  return n;
}

void draw_line(TextGrid& grid, Rect area, const Line& line, Align align) {
  if (area.empty()) return;
  auto room = std::size_t(area.width);
  // free is 0 when the line is wider than the area, so centred and right-aligned lines then start
  // at area.x and show their first characters.
  std::size_t free = room - std::min(line.width(), room);
  int32_t col = area.x;
  if (align == Align::Center) col += int32_t(free / 2);
  if (align == Align::Right) col += int32_t(free);
  for (const Span& span : line.spans) {
    int32_t left = area.right() - col;
    if (left <= 0) break;
    // Each span may use only the columns left before the right edge, and col moves on by what
    // put_text returns.
    col += grid.put_text(col, area.y, span.text, span.style, left);
  }
}

void paragraph(TextGrid& grid, Rect area, std::span<const Line> lines, Align align) {
  // Drawing stops at the end of the lines or at the area's height, whichever comes first.
  for (std::size_t i = 0; i < lines.size() && int64_t(i) < area.height; ++i)
    draw_line(grid, area.row(int32_t(i)), lines[i], align);
}

void title(TextGrid& grid, Rect area, std::string_view text) {
  draw_line(grid, area, Line(std::string(text), TITLE_STYLE), Align::Center);
}

}  // namespace widget
