// The relative error of an approximation against a reference value (0 when they are equal).
#pragma once

#include <cmath>

namespace opstest {

inline double relative_error(double ours, double theirs) {
  return ours == theirs ? 0.0 : std::fabs(ours - theirs) / std::fabs(theirs);
}

}  // namespace opstest
