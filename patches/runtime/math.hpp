// Rounding and saturating conversions used by every generated patcher.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

namespace VORN_Math {

// Nearest integer as a double, halves away from zero (2.5 -> 3, -2.5 -> -3, -0.5 -> -1).
// NaN stays NaN.
template <typename T>
inline T vorn_fround(T x) {
  if (x >= 0) {
    T c = std::ceil(x);
    return c - x > T(0.5) ? c - 1 : c;
  }
  if (x < 0) {
    T c = std::ceil(-x);
    return x + c > T(0.5) ? -(c - 1) : -c;
  }
  return x;  // NaN
}

// Truncates toward zero into the integer type I, saturating at its limits; NaN gives 0.
// The one place where a double becomes an index, a count or a MIDI value, so that a wild value
// can never produce an out-of-range integer (undefined behaviour in a plain cast).
template <typename I>
inline I vorn_saturate(double x) {
  static_assert(std::is_integral_v<I>);
  if (!(x == x)) return 0;
  constexpr double lo = double(std::numeric_limits<I>::min());
  constexpr double hi = double(std::numeric_limits<I>::max());
  if (x <= lo) return std::numeric_limits<I>::min();
  if (x >= hi) return std::numeric_limits<I>::max();
  return static_cast<I>(x);
}

}  // namespace VORN_Math
