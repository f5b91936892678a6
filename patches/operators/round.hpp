// Rounding to a step, halves away from zero.
#pragma once

#include <cmath>

namespace ops {

// Nearest whole number, halves away from zero: ceil(|x|), less 1 when that is more than 0.5
// above |x|, with the sign of x.
inline double round_half_away(double x) {
  const double m = x < 0 ? -x : x;
  double c = std::ceil(m);
  if (c - m > 0.5) c -= 1;
  return x < 0 ? -c : c;
}

// The multiple of step nearest to x: step * round(x / step).
inline double round_to_step(double x, double step) {
  return step * round_half_away(x / step);
}

}  // namespace ops
