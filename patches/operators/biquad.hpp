// Direct-form biquad driven by per-sample coefficient signals:
// y = a0 x + a1 x1 + a2 x2 - b1 y1 - b2 y2 (coefficients already normalised).
#pragma once

namespace ops {

// Five coefficient signals of one filter, one value per sample each.
struct BiquadCoefficients {
  double* a0;
  double* a1;
  double* a2;
  double* b1;
  double* b2;
};

struct Biquad {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  bool set_up = false;

  void reset() {
    x1 = x2 = y1 = y2 = 0;
    set_up = true;
  }

  // One sample with the coefficients a0 a1 a2 b1 b2.
  double step(double in, double a0, double a1, double a2, double b1, double b2) {
    const double out = a0 * in + a1 * x1 + a2 * x2 - b1 * y1 - b2 * y2;
    x2 = x1;
    x1 = in;
    y2 = y1;
    y1 = out;
    return out;
  }

  // n samples of x into y (y may be x).
  void perform(const double* x, double* y, const BiquadCoefficients& c, long n) {
    for (long i = 0; i < n; ++i) y[i] = step(x[i], c.a0[i], c.a1[i], c.a2[i], c.b1[i], c.b2[i]);
  }
};

}  // namespace ops
