// The three pixel blend functions of the display and the table the pixel writer indexes.
#pragma once

#include <array>
#include <cstdint>

namespace display {

// Each takes the pixel's new value, its bit mask within the page byte and the old byte, and
// returns the new byte.
constexpr uint8_t render_set(bool on, uint8_t mask, uint8_t old) {
  return on ? uint8_t(old | mask) : uint8_t(old & ~mask);
}
// Adds lit pixels, leaves the rest.
constexpr uint8_t render_sum(bool on, uint8_t mask, uint8_t old) {
  return on ? uint8_t(old | mask) : old;
}
// Inverts the pixels where the source is lit.
constexpr uint8_t render_xnor(bool on, uint8_t mask, uint8_t old) {
  return on ? uint8_t(old ^ mask) : old;
}

enum class RenderMode : uint8_t { Set = 0, Sum = 1, Xnor = 2 };

using BlendFn = uint8_t (*)(bool, uint8_t, uint8_t);
inline constexpr std::array<BlendFn, 3> BLEND_FUNCTIONS = {render_set, render_sum, render_xnor};

}  // namespace display
