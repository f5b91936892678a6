// The chorus's two swept delays: a phase ramp, a triangle of it and of it half a cycle on, each
// through its own slide; beside them what the dry path needs of the inputs.
#pragma once

#include "operators/phase_ramp.hpp"
#include "operators/slide.hpp"
#include "runtime/types.hpp"

namespace VORN::reverb {

// n frames of the delays in samples (0..100): frame by frame p = ramp.next(-1, rate), then
// delayL = left.step(100 * triangle(p)) and delayR = right.step(100 * triangle(p + 0.5)).
void sweep_delays(ops::PhaseRamp& ramp, ops::Slide& left, ops::Slide& right, double rate,
                  double* delayL, double* delayR, Index n);

// What a block of input holds that the wet path must know: a finite sample of magnitude 2^1023
// or more (two ring samples may then differ by more than the largest double) and a -0.
struct InputMarks {
  bool loud = false, negativeZero = false;
};
InputMarks input_marks(const double* x, Index n);
// Both channels' marks together.
InputMarks input_marks(const double* left, const double* right, Index n);

// The two inputs with a wet sample of +0 added: out[k][i] = 0.0 + in[k][i].
struct DryPair {
  const double* in[2];
  double* out[2];
};

// sweep_delays(), then the dry pair's outputs and both inputs' marks. The outputs lie apart from
// each other and from the inputs.
InputMarks sweep_delays_passing(ops::PhaseRamp& ramp, ops::Slide& left, ops::Slide& right,
                                double rate, double* delayL, double* delayR, const DryPair& dry,
                                Index n);

}  // namespace VORN::reverb
