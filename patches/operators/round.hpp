// Rounding to a step, halves away from zero.
#pragma once

#include "runtime/math.hpp"

namespace ops {

// Nearest whole number, halves away from zero: the runtime's rounding.
inline double round_half_away(double x) {
  return VORN_Math::vorn_fround(x);
}

// The multiple of step nearest to x: step * round(x / step).
inline double round_to_step(double x, double step) {
  return step * round_half_away(x / step);
}

}  // namespace ops
