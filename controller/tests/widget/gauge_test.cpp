/*
 * Checks widget::gauge on a 16-column TextGrid row: how many cells get a background for a given
 * ratio, the centred percent label, and that the neighbouring rows stay untouched.
 */
#include "widget/gauge.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace widget {
namespace {

// Adds style.bg over the row's columns; the expectations read the sum as the count of filled
// cells.
int filled_cells(const TextGrid& g, int32_t row) {
  int n = 0;
  for (int32_t c = 0; c < TextGrid::COLUMNS; ++c) n += g.cell(c, row)->style.bg;
  return n;
}

TEST(Gauge, FillsItsShareOfTheRow) {
  struct Case {
    double ratio;
    int filled;
    const char* label;
  };
  const double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();
  // The ratio is clamped to 0 to 1, with NaN taken as 0 and infinity as 1. Cells are ratio × 16
  // rounded to nearest: 0.9 gives 14.4, so 14, and 0.23 below gives 3.68, so 4.
  const Case CASES[] = {
      {0.5, 8, "      50%       "},
      {0.0, 0, "       0%       "},
      {1.0, 16, "      100%      "},
      {0.9, 14, "      90%       "},
      {1.7, 16, "      100%      "},
      {-0.2, 0, "       0%       "},
      {NAN_VALUE, 0, "       0%       "},
      {std::numeric_limits<double>::infinity(), 16, "      100%      "},
  };
  for (auto c : CASES) {
    SCOPED_TRACE(c.ratio);
    TextGrid g;
    gauge(g, g.area().row(2), c.ratio);
    EXPECT_EQ(filled_cells(g, 2), c.filled);
    EXPECT_EQ(g.row_text(2), c.label);
    EXPECT_EQ(filled_cells(g, 1) + filled_cells(g, 3), 0);
  }
}

// A label passed in replaces the percent text. Filled cells take the inverted style and the rest
// stay plain. percent_label rounds 0.234 to "23%".
TEST(Gauge, LabelIsDarkOnTheFilledPart) {
  TextGrid g;
  gauge(g, g.area().row(1), 0.23, "Audio CPU:   23%");
  EXPECT_EQ(g.row_text(1), "Audio CPU:   23%");
  EXPECT_EQ(filled_cells(g, 1), 4);
  EXPECT_EQ(g.cell(0, 1)->style, Style::inverted());
  EXPECT_EQ(g.cell(4, 1)->style, Style{});
  EXPECT_EQ(percent_label(0.234), "23%");
}

}  // namespace
}  // namespace widget
