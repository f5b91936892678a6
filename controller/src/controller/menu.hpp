// Screen building blocks shared by the menus: the title layout, menus of one-row items and the
// empty screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "display/geometry.hpp"
#include "display/text_grid.hpp"

namespace controller {

// The first row of the area (the title) and the rest (the body).
inline std::pair<display::Rect, display::Rect> titled_layout(display::Rect area) {
  return area.split_top(1);
}

// One menu row. On the selected row the prefix tells what Select does: '>' opens a screen,
// '-' carries out an action, 'x' does nothing; other rows show a space instead.
struct MenuItem {
  std::string text;
  char prefix = '-';
  bool crossed_out = false;  // the entry is unavailable
};

// The title in the title row, then an empty line and "Empty" in the body.
void render_empty(display::TextGrid& grid, display::Rect area, std::string_view title);

// A titled (or untitled) scrolling menu. The selected row (selection < items) is bold, shows
// its prefix and scrolls its text sideways when it is too long; the row at `current` carries a
// '*'. With no items: the empty screen under the title, or under "Empty" without one.
void render_menu(display::TextGrid& grid, display::Rect area, std::optional<std::string_view> title,
                 std::span<const MenuItem> items, std::size_t selection,
                 std::optional<std::size_t> current, uint64_t frame_count);

}  // namespace controller
