// Styled lines of text, paragraphs and titles on the text grid.
//
// Widgets draw into a display::TextGrid inside an area given in cells; nothing is drawn outside
// the area. Text is measured in characters, not bytes, and cut at the area's right edge.
//
//   widget::title(grid, grid.area().row(0), "Status");
//   widget::paragraph(grid, body, {{""}, {"package version:"}, {version}}, Align::Center);
//   widget::draw_line(grid, row, Line{{{"> ", {}}, {"Load", Style{}.with(BOLD)}}}, Align::Left);
#pragma once

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "display/geometry.hpp"
#include "display/text_grid.hpp"

namespace widget {

using display::Rect;
using display::Style;
using display::TextGrid;

enum class Align : uint8_t { Left, Center, Right };

// A run of text in one style.
struct Span {
  std::string text;
  Style style{};
};

// One row of text made of spans.
struct Line {
  std::vector<Span> spans;

  Line() = default;
  Line(std::string text, Style style = {}) : spans{{std::move(text), style}} {}
  Line(const char* text, Style style = {}) : Line(std::string(text), style) {}
  Line(std::vector<Span> s) : spans(std::move(s)) {}

  // Characters in all spans.
  std::size_t width() const;
};

// Titles: lit foreground, underlined.
inline constexpr Style TITLE_STYLE = Style{}.with(display::UNDERLINED);

// Draws the line into the first row of the area. Aligned lines wider than the area show their
// first characters.
void draw_line(TextGrid& grid, Rect area, const Line& line, Align align = Align::Left);

// One line per row of the area from its top, without wrapping; lines beyond the area's height
// are not drawn.
void paragraph(TextGrid& grid, Rect area, std::span<const Line> lines, Align align);
inline void paragraph(TextGrid& grid, Rect area, std::initializer_list<Line> lines, Align align) {
  paragraph(grid, area, std::span<const Line>(lines.begin(), lines.size()), align);
}

// The text centred in the first row of the area in TITLE_STYLE.
void title(TextGrid& grid, Rect area, std::string_view text);

}  // namespace widget
