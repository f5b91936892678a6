// Flushes a state that decays toward 0 to exactly 0 once it is far below anything audible, so a
// filter or feedback loop left in silence never runs on subnormal numbers (which cost many times
// a normal operation on most processors). Plain comparisons, no processor modes: the same on
// every platform.
#pragma once

#include <cmath>

namespace ops {

// About -600 dBFS: far below the last bit of any converter, far above the subnormal range
// (below 2.2e-308), so every state that crosses it is still a normal number.
inline constexpr double FLUSH_BELOW = 1e-30;

// x, or 0 when |x| < FLUSH_BELOW. NaN passes through unchanged.
inline double flush_tiny(double x) {
  return std::fabs(x) < FLUSH_BELOW ? 0.0 : x;
}

}  // namespace ops
