// The chorus's two swept delays, frame by frame.
#include "chorus_sweep.hpp"

#include "operators/lanes.hpp"
#include "operators/triangle.hpp"
#include "ring_loops.hpp"

namespace VORN::reverb {

namespace {

// The frames of sweepDelays() for a ramp whose phases all lie in [0, 1]: the two triangles and
// the two slides as the two lanes of vectors, without a branch. For a phase v in [0, 2)
// triangle() wraps only from 1 on, and then subtracts the 1 its conversion gives (exactly);
// every target is finite, so each slide steps.
RING_LOOP void sweepSteady(ops::PhaseRamp& ramp, ops::Slide& left, ops::Slide& right, double step,
                           double* delayL, double* delayR, Index n) {
  using ops::Lanes;
  const Lanes one = {1, 1}, half = {0.5, 0.5}, two = {2, 2}, hundred = {100, 100};
  const Lanes coefficient = {left.coefficient, right.coefficient};
  Lanes y = {left.y, right.y};
  double phase = ramp.phase;
  for (Index i = 0; i < n; ++i) {
    double p = phase;
    if (p < 0) p = p + 1;
    if (p > 1) p = p - 1;
    phase = p + step;
    const Lanes v = {p, p + 0.5};
    const Lanes r = v >= one ? v - one : v;
    const Lanes target = hundred * (r < half ? two * r : one - (r - half) * two);
    y = y + (target - y) * coefficient;
    delayL[i] = y[0];
    delayR[i] = y[1];
  }
  ramp.phase = phase;
  left.y = y[0];
  right.y = y[1];
}

}  // namespace

void sweepDelays(ops::PhaseRamp& ramp, ops::Slide& left, ops::Slide& right, double rate,
                 double* delayL, double* delayR, Index n) {
  // From a phase in [-1, 2] the ramp's wraps give a phase in [0, 1], and a step of at most 1
  // either way leaves the next one in [-1, 2] again.
  const double step = rate * ramp.factor;
  if (ramp.phase >= -1 && ramp.phase <= 2 && step >= -1 && step <= 1) {
    sweepSteady(ramp, left, right, step, delayL, delayR, n);
    return;
  }
  // In locals, side by side: their recurrences overlap in time, and the buffer writes cannot be
  // taken to change them.
  ops::PhaseRamp phases = ramp;
  ops::Slide l = left, r = right;
  for (Index i = 0; i < n; ++i) {
    const double p = phases.next(-1, rate);
    delayL[i] = l.step(100 * ops::triangle(p));
    delayR[i] = r.step(100 * ops::triangle(p + 0.5));
  }
  ramp = phases;
  left = l;
  right = r;
}

}  // namespace VORN::reverb
