// Horizontal scrollbar.
#include "widget/scrollbar.hpp"

#include <algorithm>

namespace widget {

void horizontal_scrollbar(TextGrid& grid, Rect area, ScrollbarState state,
                          ScrollbarSymbols symbols) {
  if (area.empty()) return;
  auto put = [&](int32_t col, char32_t c) {
    if (display::Cell* cell = grid.cell(col, area.y)) *cell = {c, Style{}};
  };
  put(area.x, symbols.begin);
  // A one-cell area gets only the begin symbol.
  if (area.width > 1) put(area.right() - 1, symbols.end);
  // Signed, so a one-cell area gives track -1 instead of wrapping around.
  int64_t track = area.width - 2;
  if (track <= 0 || state.content_length == 0) return;

  int32_t first = area.x + 1;
  if (symbols.track)
    for (int32_t i = 0; i < track; ++i) put(first + i, symbols.track);

  // A zero viewport counts as 1.
  std::size_t viewport = std::max<std::size_t>(state.viewport_length, 1);
  int64_t thumb = track, start = 0;
  // When the content fits the viewport, the thumb fills the whole track.
  if (state.content_length > viewport) {
    std::size_t last = state.content_length - viewport;  // last scroll position
    // With track 10, viewport 1 and content 5, the thumb is 2 cells and last is 4; position 2
    // gives (8*2*2+4)/8 = 4, and position 4 gives 8, the track's end.
    thumb = std::max<int64_t>(1, int64_t(uint64_t(track) * viewport / state.content_length));
    std::size_t pos = std::min(state.position, last);
    // Rounded to the nearest cell, in whole numbers.
    start = int64_t((uint64_t(track - thumb) * pos * 2 + last) / (2 * last));
  }
  for (int64_t i = 0; i < thumb; ++i) put(first + int32_t(start + i), symbols.thumb);
}

}  // namespace widget
