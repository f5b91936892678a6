// Slide: a one-pole smoother y += (x - y) * coefficient per sample.
#pragma once

#include <cmath>

namespace ops {

struct Slide {
  double y = 0;
  double coefficient = 0.001;

  // A non-finite input would stay in the state for good: it leaves the state as it is.
  double step(double x) {
    if (std::isfinite(x)) y = y + (x - y) * coefficient;
    return y;
  }
};

}  // namespace ops
