// Menus and the empty screen.
#include "controller/menu.hpp"

#include <vector>

#include "widget/list.hpp"
#include "widget/marquee.hpp"
#include "widget/text.hpp"

namespace controller {

// Two body lines, a blank one then "Empty", centred below the title.
void render_empty(display::TextGrid& grid, display::Rect area, std::string_view title) {
  auto [title_row, body] = titled_layout(area);
  widget::title(grid, title_row, title);
  widget::paragraph(grid, body, {"", "Empty"}, widget::Align::Center);
}

void render_menu(display::TextGrid& grid, display::Rect area, std::optional<std::string_view> title,
                 std::span<const MenuItem> items, std::size_t selection,
                 std::optional<std::size_t> current, uint64_t frame_count) {
  if (items.empty()) {
    // Without a title, "Empty" also serves as the title.
    render_empty(grid, area, title.value_or("Empty"));
    return;
  }
  display::Rect body = area;
  if (title) {
    auto [title_row, rest] = titled_layout(area);
    widget::title(grid, title_row, *title);
    body = rest;
  }
  // Two columns are kept for the head (prefix and '*'); a body one or two columns wide leaves no
  // text width.
  const std::size_t text_width = body.width > 2 ? std::size_t(body.width - 2) : 0;
  std::vector<widget::Line> lines;
  lines.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    const bool selected = i == selection;
    display::Style text_style;
    if (item.crossed_out) text_style = text_style.with(display::CROSSED_OUT);
    // The head is two characters: the prefix only on the selected row, then '*' only when
    // `current` holds this row's index.
    std::string head{selected ? item.prefix : ' ', current == i ? '*' : ' '};
    // Only the selected row is animated; the others show their text as it is.
    std::string text =
        selected ? widget::animate_text(item.text, text_width, frame_count) : item.text;
    lines.push_back(widget::Line({{std::move(head), {}}, {std::move(text), text_style}}));
  }
  // The list widget gets the selection so it can keep that row in sight.
  widget::ListState list_state{.selected = selection};
  widget::list(grid, body, lines, list_state);
}

}  // namespace controller
