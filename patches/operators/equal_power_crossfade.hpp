// Equal-power crossfade between two signals by a position in [0, 1].
#pragma once

#include <cmath>

namespace ops {

// a at x <= 0, b at x >= 1, cos-shaped gains between (both cos(pi/4) at 0.5). The side that is
// off is multiplied by 0, not dropped. A NaN position gives both gains 0.
inline double equal_power_crossfade(double a, double b, double x) {
  constexpr double HALF_PI = 1.5707963267948966;
  double ga = 0;
  double gb = 0;
  if (x > 1) {
    gb = 1;
  } else if (x < 0) {
    ga = 1;
  } else {
    if (x > -1 && x < 1) ga = std::cos(x * HALF_PI);
    if (x - 1 > -1 && x - 1 < 1) gb = std::cos((x - 1) * HALF_PI);
  }
  return a * ga + b * gb;
}

}  // namespace ops
