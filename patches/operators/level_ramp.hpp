// Level ramp: follows a stepped input with a straight line of a fixed number of samples.
#pragma once

#include <cstdint>

namespace ops {

struct LevelRamp {
  static constexpr int STEPS = 480;

  double output = 0;
  double remaining = 0;
  double increment = 0;
  double previous_input = 0;

  // One sample for `input`; a new input starts a ramp that equals it from step STEPS + 1 on.
  double process(double input) {
    if (input != previous_input && input != output) {
      increment = (input - output) / STEPS;
      output += increment;
      remaining = STEPS - 1;
    } else if (remaining > 0) {
      output += increment;
      remaining -= 1;
    } else {
      output = input;
    }
    previous_input = input;
    return output;
  }
};

}  // namespace ops
