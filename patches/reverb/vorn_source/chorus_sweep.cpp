// The chorus's two swept delays, frame by frame, and the input marks.
#include "chorus_sweep.hpp"

#include <bit>
#include <cstdint>
#include <cstring>

#include "operator_blocks.hpp"
#include "operators/lanes.hpp"
#include "operators/triangle.hpp"

namespace VORN::reverb {

namespace {

using ops::Lanes;

// True when the steady loop may take the ramp's block with the given step.
bool steady_sweep(const ops::PhaseRamp& ramp, double step) {
  // From a phase in [-1, 2] the ramp's wraps give a phase in [0, 1], and a step of at most 1
  // either way leaves the next one in [-1, 2] again.
  return ramp.phase >= -1 && ramp.phase <= 2 && step >= -1 && step <= 1;
}

// The marks of a vector of samples, gathered lane by lane: the exponent field 2046 (loud) and
// the bits of -0. Values is a vector of doubles, Mask one of as many 64-bit integers.
template <class Values, class Mask>
struct Marks {
  static constexpr int W = sizeof(Values) / sizeof(double);
  Mask loud = {}, negativeZero = {};

  [[gnu::always_inline]] void take(Values x) {
    Mask bits;
    std::memcpy(&bits, &x, sizeof bits);
    loud |= ((bits >> 52) & 0x7ff) == 0x7fe;
    negativeZero |= bits == INT64_MIN;
  }
  InputMarks marks() const {
    long long l = 0, z = 0;
    for (int j = 0; j < W; ++j) l |= loud[j], z |= negativeZero[j];
    return {l != 0, z != 0};
  }
};
using MarkLanes = Marks<Lanes, ops::LaneMask>;

// The marks of eight samples of each input as vectors of eight, and their dry outputs.
using Eight = double __attribute__((vector_size(64)));
using EightMask = long long __attribute__((vector_size(64)));
struct EightMarks : Marks<Eight, EightMask> {
  // Frames i to i + 7 of the dry pair.
  [[gnu::always_inline]] void pass(const DryPair& dry, Index i) {
    for (int k = 0; k < 2; ++k) {
      Eight x;
      std::memcpy(&x, dry.in[k] + i, sizeof x);
      take(x);
      const Eight passed = Eight{} + x;
      std::memcpy(dry.out[k] + i, &passed, sizeof passed);
    }
  }
};

// The frames of sweep_delays() for a ramp whose phases all lie in [0, 1]: the two triangles and
// the two slides as the two lanes of vectors, without a branch. For a phase v in [0, 2)
// triangle() wraps only from 1 on, and then subtracts the 1 its conversion gives (exactly);
// every target is finite, so each slide steps. With a dry pair, its frames too, eight at a time
// as vectors after each eight frames of the sweep.
template <bool PASSING>
[[gnu::always_inline]] inline InputMarks sweep_steady(ops::PhaseRamp& ramp, ops::Slide& left,
                                                      ops::Slide& right, double step,
                                                      double* delayL, double* delayR,
                                                      const DryPair* dry, Index n) {
  const Lanes one = {1, 1}, half = {0.5, 0.5}, two = {2, 2}, hundred = {100, 100};
  const Lanes coefficient = {left.coefficient, right.coefficient};
  Lanes y = {left.y, right.y};
  double phase = ramp.phase;
  MarkLanes marks;
  EightMarks eights;
  auto frame = [&](Index i) __attribute__((always_inline)) {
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
  };
  Index i = 0;
  if constexpr (PASSING) {
    for (; i + 8 <= n; i += 8) {
#pragma GCC unroll 8
      for (Index j = 0; j < 8; ++j) frame(i + j);
      eights.pass(*dry, i);
    }
  }
  for (; i < n; ++i) {
    frame(i);
    if constexpr (PASSING) {
      const Lanes x = {dry->in[0][i], dry->in[1][i]};
      marks.take(x);
      const Lanes passed = Lanes{0.0, 0.0} + x;
      dry->out[0][i] = passed[0];
      dry->out[1][i] = passed[1];
    }
  }
  ramp.phase = phase;
  left.y = y[0];
  right.y = y[1];
  const InputMarks some = marks.marks(), more = eights.marks();
  return {some.loud || more.loud, some.negativeZero || more.negativeZero};
}

void sweep_only(ops::PhaseRamp& ramp, ops::Slide& left, ops::Slide& right, double step,
                double* delayL, double* delayR, Index n) {
  sweep_steady<false>(ramp, left, right, step, delayL, delayR, nullptr, n);
}

InputMarks sweep_passing(ops::PhaseRamp& ramp, ops::Slide& left, ops::Slide& right, double step,
                         double* delayL, double* delayR, const DryPair& dry, Index n) {
  return sweep_steady<true>(ramp, left, right, step, delayL, delayR, &dry, n);
}

}  // namespace

void sweep_delays(ops::PhaseRamp& ramp, ops::Slide& left, ops::Slide& right, double rate,
                  double* delayL, double* delayR, Index n) {
  const double step = rate * ramp.factor;
  if (steady_sweep(ramp, step)) {
    sweep_only(ramp, left, right, step, delayL, delayR, n);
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
  const double step = rate * ramp.factor;
  if (steady_sweep(ramp, step)) {
    return sweep_passing(ramp, left, right, step, delayL, delayR, dry, n);
  }
  sweep_delays(ramp, left, right, rate, delayL, delayR, n);
  for (int k = 0; k < 2; ++k)
    for (Index i = 0; i < n; ++i) dry.out[k][i] = 0.0 + dry.in[k][i];
  return input_marks(dry.in[0], dry.in[1], n);
}

}  // namespace VORN::reverb
