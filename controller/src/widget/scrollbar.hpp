// A horizontal scrollbar over one row: begin symbol, track with thumb, end symbol.
//
//   widget::horizontal_scrollbar(grid, grid.area().row(3), {.content_length = pages,
//                                .position = page}, {U'|', U'>', U'═'});
#pragma once

#include <cstddef>

#include "widget/text.hpp"

namespace widget {

struct ScrollbarState {
  std::size_t content_length = 0;   // positions to scroll through, e.g. pages
  std::size_t position = 0;         // 0..content_length - 1
  std::size_t viewport_length = 1;  // positions visible at once
};

struct ScrollbarSymbols {
  char32_t begin = U'<';
  char32_t end = U'>';
  char32_t thumb = U'█';
  char32_t track = 0;  // 0: no track, the cells stay as they are
};

// In the first row of the area: begin in the first column, end in the last, the track between.
// The thumb is as long as the viewport's share of the track (at least one cell) and moves from
// the track's start at position 0 to its end at the last position.
void horizontal_scrollbar(TextGrid& grid, Rect area, ScrollbarState state,
                          ScrollbarSymbols symbols);

}  // namespace widget
