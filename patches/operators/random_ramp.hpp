// Random ramp: straight lines from one random value in [-1, 1) to the next, one per phase cycle.
#pragma once

#include <cstdint>

#include "operators/phase_ramp.hpp"
#include "runtime/random.hpp"

namespace ops {

struct RandomRamp {
  double phase = 0;
  double increment = 0;  // cycles per sample (1 / sample rate: one segment a second)
  double last_phase = 0;
  double start = 0;
  double target = 0;
  double output = 0;
  std::uint64_t state[4] = {};

  // Seeds the generator and draws the first target.
  void seed(double value) {
    VORN::xoshiro_reset(value, state);
    target = draw();
  }

  void prepare(double sample_rate) {
    last_phase = 0;
    increment = 1 / sample_rate;
  }

  double draw() { return VORN::xoshiro_uniform(state); }

  double next() {
    const double p = wrap_once(phase);
    phase = p + increment;
    if (p < last_phase) {  // wrapped: a new segment from where the last one ended
      start = output;
      target = draw();
    }
    last_phase = p;
    output = start + (target - start) * p;
    return output;
  }
};

}  // namespace ops
