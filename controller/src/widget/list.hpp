// A vertically scrolling list of one-row items with a highlighted selected row.
//
//   widget::ListState state{.selected = 5};  // offset 0: scrolls just far enough
//   widget::list(grid, body, items, state);  // state.offset keeps the selected row in view
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "widget/text.hpp"

namespace widget {

struct ListState {
  std::optional<std::size_t> selected;  // beyond the last item: nothing is selected
  std::size_t offset = 0;               // first item shown; adjusted by list()
};

// What the selected row gets on top of its own styles, over the whole row.
struct Highlight {
  uint8_t modifiers = display::BOLD;
  bool invert = false;
};

// Draws the items one per row from state.offset, after moving the offset as little as needed to
// show the selected item (and never past the last full page).
void list(TextGrid& grid, Rect area, std::span<const Line> items, ListState& state,
          Highlight highlight = {});

}  // namespace widget
