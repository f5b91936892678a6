// Ramp follower: goes to each new input value on a straight line, over the rise time when the
// value lies above the output and over the fall time when below.
#pragma once

#include <algorithm>

namespace ops {

struct RampFollower {
  double output = 0;
  double steps_left = 0;  // samples of the running line still to go
  double step = 0;        // change per sample of the running line
  double last_input = 0;

  // One sample for input x; rise and fall in samples, each taken as at least 1. While no line
  // runs the output is the input itself.
  double process(double x, double rise, double fall) {
    if (x != last_input) {
      if (x > output) {
        steps_left = std::max(rise, 1.0);
        step = (x - output) / steps_left;
      } else if (x < output) {
        steps_left = std::max(fall, 1.0);
        step = (x - output) / steps_left;
      }
    }
    last_input = x;
    if (steps_left > 0) {
      output = output + step;
      steps_left = steps_left - 1;
    } else {
      output = x;
    }
    return output;
  }
};

}  // namespace ops
