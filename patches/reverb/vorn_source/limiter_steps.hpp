// The look-ahead limiter's steps of one sample: its gain smoothers, gain computer, DC blocker,
// look-ahead read and output clip, and their time constants.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "operators/delay_line.hpp"
#include "operators/pick.hpp"

namespace VORN::reverb::limiter_steps {

constexpr double CEILING = 0.966;
constexpr double DC_POLE = 0.9997;
constexpr double MINUS_60_DB = -6.9077552789821;  // ln(0.001)

// The gain's time constants at a sample rate.
struct Coefficients {
  double look;  // look-ahead in samples (1.5 ms)
  double c;     // fast smoother: -60 dB over the look-ahead
  double c8;    // slow smoother: c^(1/8)
  double rel;   // release factor per sample: +60 dB over 300 ms
};

inline Coefficients coefficients(double sample_rate) {
  const double look = sample_rate * 1.5 * 0.001;
  const double release_samples = sample_rate * 300 * 0.001;
  const double c = std::exp(MINUS_60_DB / look);
  return {look, c, std::pow(c, 0.125), 1 / std::exp(MINUS_60_DB / release_samples)};
}

// The smoothed gain of a sample: the fast smoother after the target, the slow one after the
// fast one, the lower of the two.
[[gnu::always_inline]] inline double next_gain(double& fast, double& slow, double target,
                                               const Coefficients& k) {
  fast = target + k.c * (fast - target);
  slow = fast + k.c8 * (slow - fast);
  return fast < slow ? fast : slow;
}

// The target gain after a sample whose larger blocked level is `peak`; `since` counts the
// samples since the last reduction.
[[gnu::always_inline]] inline void follow_peak(double peak, double& target, double& since,
                                               const Coefficients& k) {
  if (peak * target > CEILING) {
    target = CEILING / peak;
    since = 0;
  } else {
    since += 1;
    if (since > k.look) target = k.rel * (target > 0.001 ? target : 0.001);
  }
  if (target > 1) target = 1;
}

// std::fmax(|b1|, |b2|) of two blocked (finite) samples, without the library call that
// fmax is: neither is NaN, and two equal magnitudes have the same bits.
[[gnu::always_inline]] inline double larger(double b1, double b2) {
  const double a1 = std::fabs(b1), a2 = std::fabs(b2);
  return ops::pick(a1 > a2, a1, a2);
}

// A DC blocker's step; a non-finite sample must not stay in it.
[[gnu::always_inline]] inline double block_dc(double x, double& last_in, double& last_out) {
  double b = x - last_in + DC_POLE * last_out;
  if (!std::isfinite(b)) b = 0;
  last_in = std::isfinite(x) ? x : 0;
  last_out = b;
  return b;
}

// A delayed sample under its gain, clipped to the ceiling, then raised to full scale.
[[gnu::always_inline]] inline double limit(double y) {
  y = ops::pick(y > CEILING, CEILING, y);
  y = ops::pick(y < -CEILING, -CEILING, y);
  return y / CEILING;
}

// Linear read d samples back (not fused: the limiter's own read), d limited like the lines'.
inline double read(const ops::DelayLine& l, double d) {
  if (l.ring == nullptr) return 0;
  if (d > double(l.max_delay)) {
    d = double(l.max_delay);
  } else if (d < 1 && l.write != l.previous_write) {
    d = 1;
  }
  const double p = double(l.write + l.frames) - d;
  const double j = std::floor(p);
  const int64_t k = ops::saturate_to_int64(j);
  const double a = l.ring[k & l.mask];
  return a + (p - j) * (l.ring[(k + 1) & l.mask] - a);
}

inline bool same_bits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace VORN::reverb::limiter_steps
