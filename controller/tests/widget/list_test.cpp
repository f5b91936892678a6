/*
 * Checks widget::list on ten items: the scroll offset left in ListState after drawing a 3-row
 * area, and which row carries the highlight style.
 */
#include "widget/list.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace widget {
namespace {

// Lines "item 0" up to "item n-1".
std::vector<Line> numbered(int n) {
  std::vector<Line> items;
  for (int i = 0; i < n; ++i) items.emplace_back("item " + std::to_string(i));
  return items;
}

TEST(List, ScrollsJustEnoughToShowTheSelection) {
  struct Case {
    std::optional<std::size_t> selected;
    std::size_t offset_before, offset_after;
  };
  // The offset moves only as far as needed. Selecting 3 from offset 0 gives 1, so rows show items
  // 1 to 3, and selecting 4 from offset 6 moves up to 4. Without a selection the offset is capped
  // at 10 − 3 = 7. Selecting 10, past the items, leaves offset 0.
  const Case CASES[] = {
      {std::nullopt, 0, 0}, {2, 0, 0}, {3, 0, 1}, {9, 0, 7}, {4, 6, 4}, {6, 6, 6}, {7, 5, 5},
      {std::nullopt, 9, 7},  // never past the last page
      {10, 0, 0},            // beyond the items: no selection
  };
  auto items = numbered(10);
  for (auto c : CASES) {
    SCOPED_TRACE(testing::Message() << c.selected.value_or(99) << " from " << c.offset_before);
    TextGrid g;
    ListState state{c.selected, c.offset_before};
    list(g, {0, 1, 16, 3}, items, state);
    EXPECT_EQ(state.offset, c.offset_after);
    // The area starts at row 1, so that row shows the item at the offset, padded to 16 columns.
    EXPECT_EQ(g.row_text(1), "item " + std::to_string(c.offset_after) + "          ");
  }
}

TEST(List, HighlightsTheSelectedRowOnly) {
  auto items = numbered(3);
  TextGrid g;
  ListState state{.selected = 1};
  // The highlight covers the selected row across its full width, columns 0 to 15. Rows past the
  // three items stay blank.
  list(g, g.area(), items, state, {.modifiers = display::BOLD, .invert = true});
  for (int32_t col : {0, 15}) {
    EXPECT_EQ(g.cell(col, 1)->style, Style::inverted().with(display::BOLD));
    EXPECT_EQ(g.cell(col, 0)->style, Style{});
  }
  EXPECT_EQ(g.row_text(3), std::string(16, ' '));

  TextGrid none;
  // A selection equal to the item count highlights no row.
  ListState beyond{.selected = 3};
  list(none, none.area(), items, beyond);
  for (int32_t row = 0; row < 3; ++row) EXPECT_EQ(none.cell(0, row)->style, Style{});
}

}  // namespace
}  // namespace widget
