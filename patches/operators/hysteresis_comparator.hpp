// Comparator with a hysteresis of 1: on at the threshold, off at one below it.
#pragma once

namespace ops {

struct HysteresisComparator {
  bool on = false;

  double process(double v, double threshold) {
    const double low = threshold - 1;
    if (!on) {
      on = v >= threshold;
    } else if (low == threshold ? v < low : v <= low) {
      on = false;
    }
    return on ? 1.0 : 0.0;
  }
};

}  // namespace ops
