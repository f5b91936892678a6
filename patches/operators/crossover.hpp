// Two-band third-order Butterworth crossover (bilinear, pre-warped): a low-pass and a
// sign-inverted high-pass whose sum is an all-pass.
#pragma once

#include <cmath>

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
};

}  // namespace ops
