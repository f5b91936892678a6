// One display frame of text for whatever the top machine shows: the crash notice, the splash,
// the launch and power-down notices, the power and start-up menus, a popup, the volume overlay
// with its meters, or the running screens. Raises the two events only time causes.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "controller/screen.hpp"
#include "controller/top/top_machine.hpp"
#include "display/text_grid.hpp"

namespace controller {

class StateController;

// The splash shows for this many frames (about 2 s at one frame every 23 ms).
inline constexpr uint64_t SPLASH_FRAMES = 87;

// What the running screen drew besides its text.
struct RenderResult {
  std::optional<ShownScreen> screen;     // none: nothing to announce
  std::optional<std::size_t> user_view;  // a user view to compose over the text
};

// Draws the inner screen machine's screen (with its own LED layout and knob colours).
using RenderMain = std::function<RenderResult(display::TextGrid& grid, uint64_t frame_count)>;

// What the display loop does after the text frame.
struct FrameOutputs {
  bool splash = false;        // draw the splash picture over the frame
  bool load_initial = false;  // ask the runner for the initial set now
  std::optional<ShownScreen> screen;
  std::optional<std::size_t> user_view;
};

// Draws the top state `top` (the state the frame began with) into the empty grid and applies
// its LED layout. frame_count counts the frames drawn before this one.
FrameOutputs draw_frame(display::TextGrid& grid, uint64_t frame_count, StateController& state,
                        const TopState& top, const RenderMain& render_main,
                        std::chrono::steady_clock::time_point now);

// The volume overlay's meter for one channel: follows a rising peak at once and falls by a
// quarter of the way per frame; returns the new level.
float smooth_meter(float level, float peak);
// The share of the -60..0 dBFS meter that a level fills, 0..1.
double meter_ratio(float level);
// The volume byte in percent with one decimal, e.g. "69.8%" for 178.
std::string volume_percent(uint8_t volume);

}  // namespace controller
