// Sideways scrolling of text that is wider than its place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace widget {

// Frames per scroll step: one character every 10 frames (230 ms at 23 ms per frame).
inline constexpr uint64_t MARQUEE_FRAMES_PER_STEP = 10;

// The width characters of text shown at this frame count. A text that fits is returned whole.
// A longer one rests at its start for four steps, scrolls one character per step to its end,
// rests there for four steps and scrolls back; the cycle is 2 * (overhang + 4) steps.
std::string animate_text(std::string_view text, std::size_t width, uint64_t frame_count);

}  // namespace widget
