// A horizontal gauge: a bar of lit cells from the left with a centred label.
//
//   widget::gauge(grid, grid.area().row(2), 0.5);                 // label "50%"
//   widget::gauge(grid, grid.area().row(2), ratio, "-12.0 dB");  // own label
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "widget/text.hpp"

namespace widget {

// The ratio as a whole percentage, e.g. "50%".
std::string percent_label(double ratio);

// Fills round(ratio * width) cells of every row of the area from the left with a lit
// background; the label (percent_label when none is given) sits centred on the middle row,
// drawn dark on the filled part and lit on the rest. The ratio is clamped to 0..1; a value that
// is not a number counts as 0.
void gauge(TextGrid& grid, Rect area, double ratio,
           std::optional<std::string_view> label = std::nullopt);

}  // namespace widget
