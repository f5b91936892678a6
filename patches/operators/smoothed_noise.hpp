// White noise in [-1, 1) from a xoshiro256+ state, smoothed by a unity-gain double pole.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "operators/lanes.hpp"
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

  // Makes the filter's coefficients for sample rate `sample_rate` unless they are made.
  void take_up(double sample_rate) {
    if (cached_cutoff != 0 || cached_resonance != RESONANCE) {
      const double cosine = std::cos(6.283185307179586 * 0 / sample_rate);
      c = -2 * POLE_RADIUS * cosine;
      e = POLE_RADIUS * POLE_RADIUS;
      gain = 1 + c + e;
      cached_cutoff = 0;
      cached_resonance = RESONANCE;
    }
  }

  // y = B*x - C*y1 - E*y2 for sample rate `sample_rate`.
  double lowpass(double x, double sample_rate) {
    take_up(sample_rate);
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
  // in the two lanes of SmoothedNoisePair; each gives its own samples and keeps its own state.
  static void next_blocks(SmoothedNoise& a, double* outA, SmoothedNoise& b, double* outB, long n,
                          double sample_rate);
};

// Two distinct generators stepping side by side, a in lane 0 and b in lane 1: each lane computes
// with the same operations, in the same order, what its generator's next() does, so both keep
// their own samples bit for bit. The filters' recurrences (12 cycles a sample) bound the steps;
// being half the instructions of two scalar steps, they leave room for other work in one loop.
struct SmoothedNoisePair {
  using Words = std::uint64_t __attribute__((vector_size(16)));

  Words s0, s1, s2, s3;  // xoshiro256+ state words
  Lanes gain, c, e, y1, y2;

  // Takes up both generators' states, their coefficients made for `sample_rate`.
  SmoothedNoisePair(SmoothedNoise& a, SmoothedNoise& b, double sample_rate) {
    a.take_up(sample_rate);
    b.take_up(sample_rate);
    s0 = Words{a.state[0], b.state[0]};
    s1 = Words{a.state[1], b.state[1]};
    s2 = Words{a.state[2], b.state[2]};
    s3 = Words{a.state[3], b.state[3]};
    gain = Lanes{a.gain, b.gain};
    c = Lanes{a.c, b.c};
    e = Lanes{a.e, b.e};
    y1 = Lanes{a.y1, b.y1};
    y2 = Lanes{a.y2, b.y2};
  }

  // Hands the states back.
  void keep(SmoothedNoise& a, SmoothedNoise& b) const {
    const Words* words[4] = {&s0, &s1, &s2, &s3};
    for (int k = 0; k < 4; ++k) {
      a.state[k] = (*words[k])[0];
      b.state[k] = (*words[k])[1];
    }
    a.y1 = y1[0], a.y2 = y2[0];
    b.y1 = y1[1], b.y2 = y2[1];
  }

  // Both generators' next samples (xoshiro_next, xoshiro_uniform, lowpass per lane).
  Lanes next() {
    const Words result = s0 + s3;
    const Words t = s1 << 17;
    s2 ^= s0;
    s3 ^= s1;
    s1 ^= s2;
    s0 ^= s3;
    s2 ^= t;
    s3 = (s3 << 45) | (s3 >> 19);
    const Lanes white = exact_double(result >> 11) * 0x1.0p-52 - 1;
    const Lanes y = gain * white - c * y1 - e * y2;
    y2 = y1;
    y1 = y;
    return y;
  }

  // double(v) per lane for v < 2^53, exactly (no rounding: each step's result is representable):
  // the high 21 bits and the low 32 bits placed in the mantissas of 2^84 and 2^52.
  static Lanes exact_double(Words v) {
    const Words high = (v >> 32) | 0x4530000000000000;        // 2^84 + high * 2^32
    const Words low = (v & 0xffffffff) | 0x4330000000000000;  // 2^52 + low
    Lanes h, l;
    std::memcpy(&h, &high, sizeof h);
    std::memcpy(&l, &low, sizeof l);
    return (h - Lanes{0x1.00000001p84, 0x1.00000001p84}) + l;
  }
};

inline void SmoothedNoise::next_blocks(SmoothedNoise& a, double* outA, SmoothedNoise& b,
                                       double* outB, long n, double sample_rate) {
  if (n <= 0) return;
  SmoothedNoisePair pair(a, b, sample_rate);
  for (long i = 0; i < n; ++i) {
    const Lanes y = pair.next();
    outA[i] = y[0];
    outB[i] = y[1];
  }
  pair.keep(a, b);
}

}  // namespace ops
