// Gauge.
#include "widget/gauge.hpp"

#include <algorithm>
#include <cmath>

#include "display/utf8.hpp"

namespace widget {

namespace {
// std::clamp passes NaN through unchanged, so NaN is tested first and mapped to 0.
double clamp_ratio(double ratio) {
  return std::isnan(ratio) ? 0.0 : std::clamp(ratio, 0.0, 1.0);
}
}  // namespace

std::string percent_label(double ratio) {
  return std::to_string(int(std::round(clamp_ratio(ratio) * 100))) + "%";
}

void gauge(TextGrid& grid, Rect area, double ratio, std::optional<std::string_view> label) {
  if (area.empty()) return;
  double r = clamp_ratio(ratio);
  // Adding 0.5 before floor rounds halves up: ratio 0.25 over width 10 gives 2.5 + 0.5, so 3 cells
  // are filled.
  auto filled = int32_t(std::floor(r * area.width + 0.5));
  grid.set_style({area.x, area.y, filled, area.height}, Style::inverted());
  // The rest of the area is reset, so cells inverted by an earlier, longer bar do not stay lit.
  grid.set_style({area.x + filled, area.y, area.width - filled, area.height}, Style{});

  std::string own;
  if (!label) own = percent_label(r);
  std::string_view text = label ? *label : std::string_view(own);
  // The label is cut to the area's width and centred: with width 10 and "50%", it starts at x + 3.
  auto width = int32_t(std::min<std::size_t>(display::utf8::length(text), area.width));
  int32_t col = area.x + (area.width - width) / 2;
  int32_t row = area.y + area.height / 2;
  std::size_t pos = 0;
  for (int32_t i = 0; i < width; ++i) {
    char32_t c = display::utf8::next(text, pos);
    // Only the character changes, so each cell keeps the style set above.
    if (display::Cell* cell = grid.cell(col + i, row)) cell->ch = c;
  }
}

}  // namespace widget
