// The parameter page.
#include "controller/param_page.hpp"

#include <limits>

#include "widget/gauge.hpp"
#include "widget/marquee.hpp"
#include "widget/scrollbar.hpp"
#include "widget/text.hpp"

namespace controller {

// Maps a page and knob to an entry of `list` and returns the global parameter index stored there.
std::optional<std::size_t> knob_param(std::span<const param::Param> params,
                                      std::span<const std::size_t> list, std::size_t page,
                                      std::size_t knob) {
  // A page from OSC is unbounded: 8 x page must not wrap round into the list.
  if (page > (std::numeric_limits<std::size_t>::max() - knob) / KNOBS_PER_PAGE) return std::nullopt;
  // Page 2, knob 3 gives entry 19.
  const std::size_t entry = page * KNOBS_PER_PAGE + knob;
  // Both the entry and the index stored in it are checked, so a list longer than the page or
  // pointing past `params` gives none.
  if (entry >= list.size() || list[entry] >= params.size()) return std::nullopt;
  return list[entry];
}

std::optional<ParamFocus> page_focus(std::span<const param::Param> params,
                                     std::span<const std::size_t> list, std::size_t page,
                                     std::optional<uint8_t> knob) {
  // With no touched knob there is no focus.
  if (!knob) return std::nullopt;
  const auto position = knob_param(params, list, page, *knob);
  if (!position) return std::nullopt;
  const param::Param& p = params[*position];
  // The name falls back to the parameter name; while a change is pending, the gauge shows its
  // first value instead of the current normalized one.
  return ParamFocus{p.display_name.value_or(p.name), p.render_value(),
                    p.pending ? p.pending->first : p.normalized};
}

void colour_knobs(midi::KnobColours& colours, std::span<const param::Param> params,
                  std::span<const std::size_t> list, std::size_t page) {
  // A knob with no parameter leaves its wanted colour unchanged.
  for (std::size_t k = 0; k < KNOBS_PER_PAGE; ++k) {
    if (const auto position = knob_param(params, list, page, k)) {
      colours.wanted[k] = params[*position].knob_colour;
    }
  }
}

void render_param_page(display::TextGrid& grid, std::string_view title,
                       const std::optional<ParamFocus>& focus, std::size_t page, std::size_t pages,
                       uint64_t frame_count) {
  // Rows 0 to 3 hold the title, the focused name, its gauge and the page scrollbar.
  const display::Rect area = grid.area();
  const auto width = static_cast<std::size_t>(area.width);
  widget::draw_line(
      grid, area.row(0),
      widget::Line(widget::animate_text(title, width, frame_count), widget::TITLE_STYLE),
      widget::Align::Center);
  if (focus) {
    widget::draw_line(grid, area.row(1), widget::animate_text(focus->name, width, frame_count));
    widget::gauge(grid, area.row(2), focus->ratio, focus->value);
  }
  // Only drawn for more than one page; the ends show '|' on the first or last page and arrows
  // otherwise, so page 0 of 3 gives '|' and '>'.
  if (pages > 1) {
    widget::horizontal_scrollbar(
        grid, area.row(3), {.content_length = pages, .position = page},
        {.begin = page == 0 ? U'|' : U'<', .end = page + 1 >= pages ? U'|' : U'>', .thumb = U'═'});
  }
}

}  // namespace controller
