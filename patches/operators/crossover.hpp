// Two-band third-order Butterworth crossover (bilinear, pre-warped): a low-pass and a
// sign-inverted high-pass whose sum is an all-pass.
#pragma once

#include <cmath>

#include "operators/lanes.hpp"

namespace ops {

struct Crossover {
  double last_frequency = 0;  // Hz, as received, that the coefficients were made for
  double last_input = 0;      // the block's last input sample; kept, never read
  double x1 = 0, x2 = 0, x3 = 0;
  double low1 = 0, low2 = 0, low3 = 0;
  double high1 = 0, high2 = 0, high3 = 0;
  double c1 = 0, minus_c2 = 0, c3 = 0;  // feedback coefficients of y1, y2 (negated), y3
  double low_gain = 0, high_gain = 0;
  bool recompute = false;
  bool set_up = false;

  // Clears the histories; the next sample makes fresh coefficients.
  void reset() {
    last_input = 0;
    x1 = x2 = x3 = 0;
    low1 = low2 = low3 = 0;
    high1 = high2 = high3 = 0;
    recompute = true;
    set_up = true;
  }

  // Coefficients for a split at f Hz (clamped to 1 Hz .. half the sample rate).
  void design(double f, double sample_rate) {
    const double nyquist = sample_rate * 0.5;
    const double fc = f > nyquist ? nyquist : (f < 1 ? 1 : f);
    const double w = 3.141592653589793 * fc / sample_rate;
    const double k = std::sin(w) / std::cos(w);
    const double p1 = (1 - k) / (1 + k);
    const double h = 0.866025403784 * k;
    const double plus = 1 + 0.5 * k;
    const double minus = 1 - 0.5 * k;
    const double d = plus * plus + h * h;
    const double re = (minus * plus - h * h) / d;
    const double im = h * (plus + minus) / d;
    const double m = re * re + im * im;
    c1 = 2 * re + p1;
    const double c2 = m + 2 * re * p1;
    c3 = p1 * m;
    minus_c2 = -c2;
    low_gain = (1 - c1 + c2 - c3) * 0.125;
    high_gain = (1 + c1 + c2 + c3) * 0.125;
    last_frequency = f;
    recompute = false;
  }

  // One sample of x split at f Hz into low and high.
  void step(double x, double f, double sample_rate, double& low, double& high) {
    if (recompute || f != last_frequency) design(f, sample_rate);
    // A non-finite sample would stay in the histories for good: it counts as silence.
    const double in = std::isfinite(x) ? x : 0.0;
    const double l =
        low_gain * (in + 3 * x1 + 3 * x2 + x3) + c1 * low1 + minus_c2 * low2 + c3 * low3;
    const double h =
        high_gain * (-in + 3 * x1 - 3 * x2 + x3) + c1 * high1 + minus_c2 * high2 + c3 * high3;
    x3 = x2;
    x2 = x1;
    x1 = in;
    low3 = low2;
    low2 = low1;
    low1 = l;
    high3 = high2;
    high2 = high1;
    high1 = h;
    low = l;
    high = h;
  }

  // n samples of x split at the per-sample frequency f (Hz) into low and high.
  void perform(const double* x, const double* f, double* low, double* high, long n,
               double sample_rate) {
    for (long i = 0; i < n; ++i) step(x[i], f[i], sample_rate, low[i], high[i]);
    if (n > 0) last_input = x1;
  }

  // perform() of two channels (left, right) split at the same per-sample frequency f, sample by
  // sample, left first; an output may be the other channel's input. While both keep their
  // design through the block, the two run side by side as one vector (each lane computing
  // exactly what step() does).
  static void perform_pair(Crossover& left, Crossover& right, const double* x_left,
                           const double* x_right, const double* f, double* low_left,
                           double* low_right, double* high_left, double* high_right, long n,
                           double sample_rate) {
    if (n <= 0) return;
    if (!left.keeps_design(f, n) || !right.keeps_design(f, n)) {
      for (long i = 0; i < n; ++i) {
        const double l = x_left[i], r = x_right[i];
        left.step(l, f[i], sample_rate, low_left[i], high_left[i]);
        right.step(r, f[i], sample_rate, low_right[i], high_right[i]);
      }
      left.last_input = left.x1;
      right.last_input = right.x1;
      return;
    }
    const Lanes low_gain = {left.low_gain, right.low_gain};
    const Lanes high_gain = {left.high_gain, right.high_gain};
    const Lanes b1 = {left.c1, right.c1}, minus_b2 = {left.minus_c2, right.minus_c2};
    const Lanes b3 = {left.c3, right.c3};
    Lanes x[3] = {{left.x1, right.x1}, {left.x2, right.x2}, {left.x3, right.x3}};
    Lanes low[3] = {{left.low1, right.low1}, {left.low2, right.low2}, {left.low3, right.low3}};
    Lanes high[3] = {
        {left.high1, right.high1}, {left.high2, right.high2}, {left.high3, right.high3}};
    for (long i = 0; i < n; ++i) {
      const Lanes in = {std::isfinite(x_left[i]) ? x_left[i] : 0.0,
                        std::isfinite(x_right[i]) ? x_right[i] : 0.0};
      const Lanes l = low_gain * (in + 3.0 * x[0] + 3.0 * x[1] + x[2]) + b1 * low[0] +
                      minus_b2 * low[1] + b3 * low[2];
      const Lanes h = high_gain * (-in + 3.0 * x[0] - 3.0 * x[1] + x[2]) + b1 * high[0] +
                      minus_b2 * high[1] + b3 * high[2];
      x[2] = x[1], x[1] = x[0], x[0] = in;
      low[2] = low[1], low[1] = low[0], low[0] = l;
      high[2] = high[1], high[1] = high[0], high[0] = h;
      low_left[i] = l[0], low_right[i] = l[1];
      high_left[i] = h[0], high_right[i] = h[1];
    }
    left.keep_lane(0, x, low, high);
    right.keep_lane(1, x, low, high);
  }

 private:
  // True when every frequency f[i] gives the coefficients made already.
  bool keeps_design(const double* f, long n) const {
    return !recompute && all_equal(f, n, last_frequency);
  }
  // The histories from lane k of a side-by-side run.
  void keep_lane(int k, const Lanes (&x)[3], const Lanes (&low)[3], const Lanes (&high)[3]) {
    x1 = x[0][k], x2 = x[1][k], x3 = x[2][k];
    low1 = low[0][k], low2 = low[1][k], low3 = low[2][k];
    high1 = high[0][k], high2 = high[1][k], high3 = high[2][k];
    last_input = x1;
  }
};

}  // namespace ops
