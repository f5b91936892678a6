// Stereo look-ahead limiter: DC-blocked input delayed by 1.5 ms under a gain that follows the
// undelayed peak, so a reduction reaches the output before the peak does. Output in [-1, 1].
#pragma once

#include <cmath>
#include <cstdint>

#include "operators/delay_line.hpp"

namespace VORN::reverb {

struct Limiter {
  static constexpr double CEILING = 0.966;
  static constexpr double DC_POLE = 0.9997;
  static constexpr double MINUS_60_DB = -6.9077552789821;  // ln(0.001)

  ops::DelayLine line[2];  // per channel, on the limiter's data references
  double s1 = 0;           // fast gain smoother
  double s2 = 0;           // slow gain smoother
  double g = 0;            // target gain in [0, 1]; 0 at start, so the output fades in
  double previous_in[2] = {};
  double previous_out[2] = {};
  double hold = 0;  // samples since the last reduction
  bool set_up = false;

  // Longest look-ahead in samples: a tenth of a second, at least 2.
  static int64_t max_delay_for(double sample_rate) {
    const int64_t n = ops::saturate_to_int64(std::floor(sample_rate / 10));
    return n < 2 ? 2 : n;
  }

  void clear_dc() {
    previous_in[0] = previous_in[1] = previous_out[0] = previous_out[1] = 0;
  }

  // One block: x1, x2 in; y1, y2 out (may not alias x1, x2). Inlined into the block loops'
  // builds (ring_loops.cpp), so that their FMA build also rounds and truncates in one step.
  [[gnu::always_inline]] void process(const double* x1, const double* x2, double* y1, double* y2, std::size_t n,
               double sample_rate) {
    const double look = sample_rate * 1.5 * 0.001;
    const double release_samples = sample_rate * 300 * 0.001;
    const double c = std::exp(MINUS_60_DB / look);
    const double c8 = std::pow(c, 0.125);
    const double rel = 1 / std::exp(MINUS_60_DB / release_samples);
    const double* in[2] = {x1, x2};
    double* out[2] = {y1, y2};
    for (std::size_t i = 0; i < n; ++i) {
      s1 = g + c * (s1 - g);
      s2 = s1 + c8 * (s2 - s1);
      const double gs = s1 < s2 ? s1 : s2;
      double b[2];
      for (int k = 0; k < 2; ++k) {
        double y = gs * read(line[k], look);
        y = y > CEILING ? CEILING : (y < -CEILING ? -CEILING : y);
        out[k][i] = y / CEILING;
        b[k] = in[k][i] - previous_in[k] + DC_POLE * previous_out[k];
        if (!std::isfinite(b[k])) b[k] = 0;  // a non-finite input must not stay in the blocker
        previous_in[k] = std::isfinite(in[k][i]) ? in[k][i] : 0;
        previous_out[k] = b[k];
      }
      const double peak = std::fmax(std::fabs(b[0]), std::fabs(b[1]));
      if (peak * g > CEILING) {
        g = CEILING / peak;
        hold = 0;
      } else {
        hold += 1;
        if (hold > look) g = rel * (g > 0.001 ? g : 0.001);
      }
      if (g > 1) g = 1;
      line[0].write_sample(b[0]);
      line[1].write_sample(b[1]);
    }
  }

 private:
  // Linear read d samples back (not fused: the limiter's own read), d limited like the lines'.
  static double read(const ops::DelayLine& l, double d) {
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
};

}  // namespace VORN::reverb
