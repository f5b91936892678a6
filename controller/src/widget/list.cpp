// Scrolling list.
#include "widget/list.hpp"

#include <algorithm>

namespace widget {

void list(TextGrid& grid, Rect area, std::span<const Line> items, ListState& state,
          Highlight highlight) {
  if (area.empty()) return;
  auto rows = std::size_t(area.height);
  // NONE when nothing is selected or the selection is beyond the items.
  constexpr std::size_t NONE = std::size_t(-1);
  std::size_t selected = state.selected.value_or(NONE);
  if (selected >= items.size()) selected = NONE;

  std::size_t& offset = state.offset;
  // The offset is first limited to the last full page: 10 items in 4 rows allow offsets 0..6, and
  // fewer items than rows give 0.
  offset = std::min(offset, items.size() > rows ? items.size() - rows : 0);
  if (selected != NONE) {
    if (selected < offset) offset = selected;
    // Then the selection pulls the offset just far enough: selected 5 with offset 0 and 4 rows
    // gives offset 2, which puts it on the bottom row.
    if (selected >= offset + rows) offset = selected + 1 - rows;
  }

  for (std::size_t r = 0; r < rows && offset + r < items.size(); ++r) {
    Rect row = area.row(int32_t(r));
    draw_line(grid, row, items[offset + r], Align::Left);
    if (selected != offset + r) continue;
    // The highlight covers every cell of the row, past the end of its text as well, on top of the
    // styles draw_line set.
    for (int32_t c = row.x; c < row.right(); ++c)
      if (display::Cell* cell = grid.cell(c, row.y)) {
        cell->style = cell->style.with(highlight.modifiers);
        if (highlight.invert) cell->style = cell->style.invert();
      }
  }
}

}  // namespace widget
