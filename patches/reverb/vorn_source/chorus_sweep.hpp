// The chorus's two swept delays: a phase ramp, a triangle of it and of it half a cycle on, each
// through its own slide.
#pragma once

#include "operators/phase_ramp.hpp"
#include "operators/slide.hpp"
#include "runtime/types.hpp"

namespace VORN::reverb {

// n frames of the delays in samples (0..100): frame by frame p = ramp.next(-1, rate), then
// delayL = left.step(100 * triangle(p)) and delayR = right.step(100 * triangle(p + 0.5)).
void sweepDelays(ops::PhaseRamp& ramp, ops::Slide& left, ops::Slide& right, double rate,
                 double* delayL, double* delayR, Index n);

}  // namespace VORN::reverb
