// The chorus's two swept delays, frame by frame, and the input marks.
#include "chorus_sweep.hpp"

#include <bit>
#include <cstdint>

#include "operators/triangle.hpp"

namespace VORN::reverb {

void sweep_delays(ops::PhaseRamp& ramp, ops::Slide& left, ops::Slide& right, double rate,
                  double* delayL, double* delayR, Index n) {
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

// Bit tests only, so that this is a vector loop.
InputMarks input_marks(const double* x, Index n) {
  uint64_t loud = 0, negativeZero = 0;
  for (Index i = 0; i < n; ++i) {
    const uint64_t bits = std::bit_cast<uint64_t>(x[i]);
    loud |= uint64_t(((bits >> 52) & 0x7ff) == 0x7fe);
    negativeZero |= uint64_t(bits == uint64_t{1} << 63);
  }
  return {loud != 0, negativeZero != 0};
}

InputMarks input_marks(const double* left, const double* right, Index n) {
  const InputMarks l = input_marks(left, n), r = input_marks(right, n);
  return {l.loud || r.loud, l.negativeZero || r.negativeZero};
}

InputMarks sweep_delays_passing(ops::PhaseRamp& ramp, ops::Slide& left, ops::Slide& right,
                                double rate, double* delayL, double* delayR, const DryPair& dry,
                                Index n) {
  sweep_delays(ramp, left, right, rate, delayL, delayR, n);
  for (int k = 0; k < 2; ++k)
    for (Index i = 0; i < n; ++i) dry.out[k][i] = 0.0 + dry.in[k][i];
  return input_marks(dry.in[0], dry.in[1], n);
}

}  // namespace VORN::reverb
