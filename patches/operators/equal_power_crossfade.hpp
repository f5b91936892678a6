// Equal-power crossfade between two signals by a position in [0, 1].
#pragma once

#include <cmath>

namespace ops {

struct EqualPowerGains {
  double a;
  double b;
};

// a at x <= 0, b at x >= 1, cos-shaped gains between (both cos(pi/4) at 0.5). The side that is
// off is multiplied by 0, not dropped. A NaN position gives both gains 0.
inline EqualPowerGains equal_power_gains(double x) {
  constexpr double HALF_PI = 1.5707963267948966;
  EqualPowerGains g{0, 0};
  if (x > 1) {
    g.b = 1;
  } else if (x < 0) {
    g.a = 1;
  } else {
    if (x > -1 && x < 1) g.a = std::cos(x * HALF_PI);
    if (x - 1 > -1 && x - 1 < 1) g.b = std::cos((x - 1) * HALF_PI);
  }
  return g;
}

inline double equal_power_crossfade(double a, double b, double x) {
  const EqualPowerGains g = equal_power_gains(x);
  return a * g.a + b * g.b;
}

// The same crossfade keeping the gains of the last position, so that a position at rest costs
// no cosine (a ramped position mostly rests).
struct EqualPowerCrossfade {
  double position = 0;
  EqualPowerGains gains{1, 0};

  double process(double a, double b, double x) {
    if (x != position) {
      position = x;
      gains = equal_power_gains(x);
    }
    return a * gains.a + b * gains.b;
  }
};

}  // namespace ops
