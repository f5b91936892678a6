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
};

}  // namespace ops
