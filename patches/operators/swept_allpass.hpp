// Second-order all-pass (Audio EQ Cookbook, normalised) whose frequency may move every sample:
// the coefficients are made once per sample and shared by every stage tuned alike, the sine
// and cosine by ops::fast_sincos (within 1e-12 of the library's).
#pragma once

#include <cmath>

#include "operators/fast_sincos.hpp"
#include "operators/lanes.hpp"

namespace ops {

struct AllpassCoefficients {
  double b0 = 0;  // (1 - alpha) / (1 + alpha), also the weight of y2
  double a1 = 0;  // -2 cos(w) / (1 + alpha), also the weight of y1
};

// Coefficients for f Hz and quality q: q below 1e-6 counts as 1e-6, f below 0 as 0; a sample
// rate of 0 gives cos term -2 and sin 0; 1 + alpha = 0 gives both 0.
inline AllpassCoefficients allpass_coefficients(double f, double q, double sample_rate) {
  if (q < 1e-6) q = 1e-6;
  double k = -2, h = 0;
  if (sample_rate != 0) {
    const double w = 6.283185307179586 * (f < 0 ? 0 : f) / sample_rate;
    const SinCos sc = fast_sincos(w);
    k = -2 * sc.cos;
    h = 0.5 * sc.sin;
  }
  const double alpha = h / q;
  const double a0 = 1 + alpha;
  if (a0 == 0) return {};
  return {(1 - alpha) / a0, k / a0};
}

namespace allpass_detail {

// allpass_coefficients_block's branch-free loop; the count of samples out of its reach back.
// UnitQuality: the quality is 1, whose division is left out (it is exact).
template <bool UnitQuality>
long coefficients_near(const double* f, double quality, double sample_rate, double* __restrict b0,
                       double* __restrict a1, long n) {
  long far = 0;
  for (long i = 0; i < n; ++i) {
    const double w = 6.283185307179586 * (f[i] < 0 ? 0 : f[i]) / sample_rate;
    far += std::fabs(w) < fast_sincos_detail::LIMIT ? 0 : 1;
    const SinCos sc = fast_sincos_near(w);
    const double alpha = UnitQuality ? 0.5 * sc.sin : 0.5 * sc.sin / quality;
    const double a0 = 1 + alpha;
    const double b = (1 - alpha) / a0;
    const double a = -2 * sc.cos / a0;
    b0[i] = a0 == 0 ? 0.0 : b;
    a1[i] = a0 == 0 ? 0.0 : a;
  }
  return far;
}

}  // namespace allpass_detail

// allpass_coefficients() of n frequencies f (Hz) at one quality and sample rate, into b0 and
// a1, with the same results. The loop has no branch (ops::fast_sincos_near), so that it
// vectorises; in the rare block where some w = 2 pi f / rate reaches 2^19 in magnitude (or is
// not a number) it is done again sample by sample.
inline void allpass_coefficients_block(const double* f, double q, double sample_rate,
                                       double* __restrict b0, double* __restrict a1, long n) {
  const double quality = q < 1e-6 ? 1e-6 : q;
  const long far =
      (quality == 1
           ? allpass_detail::coefficients_near<true>(f, quality, sample_rate, b0, a1, n)
           : allpass_detail::coefficients_near<false>(f, quality, sample_rate, b0, a1, n)) +
      (sample_rate == 0);
  if (far == 0) return;
  for (long i = 0; i < n; ++i) {
    const AllpassCoefficients c = allpass_coefficients(f[i], q, sample_rate);
    b0[i] = c.b0;
    a1[i] = c.a1;
  }
}

// One all-pass step on its state. V is double (one channel) or Lanes (two channels side by side,
// each lane computing exactly what one channel does).
template <class V>
V allpass_step(V x, const AllpassCoefficients& c, V& x1, V& x2, V& y1, V& y2) {
  const V y = c.b0 * x + c.a1 * x1 + x2 - c.a1 * y1 - c.b0 * y2;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  return y;
}

// Two stages in a row on one sample's coefficients, the second fed by the first, where the
// second's input state is the first's output state (its x1, x2 are the first's y1, y2, as they
// stay once two stages have started alike and run in a row): x1, x2, y1, y2 the first's state,
// z1, z2 the second's outputs back. The second reuses the first's a1 * y1 for its a1 * x1, with
// exactly the results of the two allpass_step() calls.
template <class V>
V allpass_chain_step(V x, const AllpassCoefficients& c, V& x1, V& x2, V& y1, V& y2, V& z1, V& z2) {
  const V p = c.a1 * y1;
  const V y = c.b0 * x + c.a1 * x1 + x2 - p - c.b0 * y2;
  const V z = c.b0 * y + p + y2 - c.a1 * z1 - c.b0 * z2;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  z2 = z1;
  z1 = z;
  return z;
}

struct AllpassStage {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  void reset() { x1 = x2 = y1 = y2 = 0; }

  double step(double x, const AllpassCoefficients& c) { return allpass_step(x, c, x1, x2, y1, y2); }
};

// The same all-pass stage on two channels, side by side so that one vector operation serves
// both (each lane computes exactly what AllpassStage::step does); the state in vector values,
// which stay in registers across a loop.
struct AllpassPair : SectionLanes<AllpassPair> {
  // One sample of both channels.
  Lanes step(Lanes x, const AllpassCoefficients& c) { return allpass_step(x, c, x1, x2, y1, y2); }
  // The same in place.
  void step(double (&x)[2], const AllpassCoefficients& c) {
    const Lanes y = step(Lanes{x[0], x[1]}, c);
    x[0] = y[0];
    x[1] = y[1];
  }
};

}  // namespace ops
