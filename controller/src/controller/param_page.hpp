// The parameter page shared by an instance's parameters and a parameter view: eight knobs per
// page, the focused knob's name and value gauge, and a page scrollbar.
//
//   auto focus = page_focus(state.model().params, list, page, knob);
//   render_param_page(grid, "1: synth Params", focus, page, pages, frame_count);
//   colour_knobs(state.device().knob_colours, state.model().params, list, page);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "display/text_grid.hpp"
#include "midi/leds.hpp"
#include "param/param.hpp"

namespace controller {

inline constexpr std::size_t KNOBS_PER_PAGE = 8;

// The focused parameter of a page.
struct ParamFocus {
  std::string name;   // display name, else the parameter's name
  std::string value;  // Param::render_value
  double ratio = 0;   // the pending normalized value while one is held, else the normalized one
};

// The entry of `list` (positions in params) for knob k on page; none when the page lies
// beyond the list (also when 8 x page does not fit) or the entry names no parameter.
std::optional<std::size_t> knob_param(std::span<const param::Param> params,
                                      std::span<const std::size_t> list, std::size_t page,
                                      std::size_t knob);

// The focus of the page when a knob is focused and names a parameter.
std::optional<ParamFocus> page_focus(std::span<const param::Param> params,
                                     std::span<const std::size_t> list, std::size_t page,
                                     std::optional<uint8_t> knob);

// Each knob with a parameter on the page takes that parameter's colour; the others keep theirs.
void colour_knobs(midi::KnobColours& colours, std::span<const param::Param> params,
                  std::span<const std::size_t> list, std::size_t page);

// Row 0 the title (scrolling when long); with a focus, row 1 its name and row 2 a gauge of its
// ratio labelled with its value; with more than one page, row 3 a scrollbar ('|' at either
// end of the pages, '<' or '>' where more pages lie).
void render_param_page(display::TextGrid& grid, std::string_view title,
                       const std::optional<ParamFocus>& focus, std::size_t page, std::size_t pages,
                       uint64_t frame_count);

}  // namespace controller
