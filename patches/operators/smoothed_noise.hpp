// White noise in [-1, 1) from a xoshiro256+ state, smoothed by a unity-gain double pole.
#pragma once

#include <cmath>
#include <cstdint>

#include "runtime/random.hpp"

namespace ops {

struct SmoothedNoise {
  static constexpr double RESONANCE = 0.995;
  static constexpr double POLE_RADIUS = 0.9993753055889615;  // 0.882497 * e^(resonance / 8)

  std::uint64_t state[4] = {};  // seeded by the owner
  double y1 = 0;
  double y2 = 0;
  double cached_cutoff = 0;     // Hz; the pole sits at 0 Hz
  double cached_resonance = 0;  // 0 after a reset: the next sample computes the coefficients
  double gain = 0;              // B = 1 + C + E
  double c = 0;                 // -2 r cos(w)
  double e = 0;                 // r^2

  void seed(double value) { VORN::xoshiro_reset(value, state); }

  void reset() {
    y1 = y2 = 0;
    cached_cutoff = cached_resonance = 0;
  }

  // One uniform value in [-1, 1).
  double white() { return VORN::xoshiro_uniform(state); }

  // y = B*x - C*y1 - E*y2 for sample rate `sample_rate`.
  double lowpass(double x, double sample_rate) {
    if (cached_cutoff != 0 || cached_resonance != RESONANCE) {
      const double cosine = std::cos(6.283185307179586 * 0 / sample_rate);
      c = -2 * POLE_RADIUS * cosine;
      e = POLE_RADIUS * POLE_RADIUS;
      gain = 1 + c + e;
      cached_cutoff = 0;
      cached_resonance = RESONANCE;
    }
    const double y = gain * x - c * y1 - e * y2;
    y2 = y1;
    y1 = y;
    return y;
  }

  double next(double sample_rate) { return lowpass(white(), sample_rate); }

  // out[i] = next(sample_rate) for n samples, with the generator and the filter in locals, so
  // that the two recurrences overlap in time.
  void next_block(double* out, long n, double sample_rate) {
    if (n <= 0) return;
    out[0] = next(sample_rate);  // takes up the coefficients
    std::uint64_t s[4] = {state[0], state[1], state[2], state[3]};
    double z1 = y1, z2 = y2;
    for (long i = 1; i < n; ++i) {
      const double y = gain * VORN::xoshiro_uniform(s) - c * z1 - e * z2;
      z2 = z1;
      z1 = y;
      out[i] = y;
    }
    for (int k = 0; k < 4; ++k) state[k] = s[k];
    y1 = z1;
    y2 = z2;
  }

  // a.next_block(outA, ...) and b.next_block(outB, ...) of two distinct generators side by side
  // in one loop, so that the two filters' recurrences overlap in time; each gives its own
  // samples and keeps its own state.
  static void next_blocks(SmoothedNoise& a, double* outA, SmoothedNoise& b, double* outB, long n,
                          double sample_rate) {
    if (n <= 0) return;
    outA[0] = a.next(sample_rate);
    outB[0] = b.next(sample_rate);
    std::uint64_t sa[4] = {a.state[0], a.state[1], a.state[2], a.state[3]};
    std::uint64_t sb[4] = {b.state[0], b.state[1], b.state[2], b.state[3]};
    const double gainA = a.gain, cA = a.c, eA = a.e, gainB = b.gain, cB = b.c, eB = b.e;
    double za1 = a.y1, za2 = a.y2, zb1 = b.y1, zb2 = b.y2;
    for (long i = 1; i < n; ++i) {
      const double ya = gainA * VORN::xoshiro_uniform(sa) - cA * za1 - eA * za2;
      const double yb = gainB * VORN::xoshiro_uniform(sb) - cB * zb1 - eB * zb2;
      za2 = za1;
      za1 = ya;
      zb2 = zb1;
      zb1 = yb;
      outA[i] = ya;
      outB[i] = yb;
    }
    for (int k = 0; k < 4; ++k) {
      a.state[k] = sa[k];
      b.state[k] = sb[k];
    }
    a.y1 = za1;
    a.y2 = za2;
    b.y1 = zb1;
    b.y2 = zb2;
  }
};

}  // namespace ops
