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

// The same biquad on two channels with shared coefficients, the channels side by side so that
// one vector operation serves both (each lane computes exactly what Biquad::step does).
struct BiquadPair {
  double x1[2] = {0, 0}, x2[2] = {0, 0}, y1[2] = {0, 0}, y2[2] = {0, 0};

  // The pair of the states of two biquads, and back.
  static BiquadPair of(const Biquad& first, const Biquad& second) {
    return {{first.x1, second.x1}, {first.x2, second.x2}, {first.y1, second.y1},
            {first.y2, second.y2}};
  }
  void keep(Biquad& first, Biquad& second) const {
    first.x1 = x1[0], first.x2 = x2[0], first.y1 = y1[0], first.y2 = y2[0];
    second.x1 = x1[1], second.x2 = x2[1], second.y1 = y1[1], second.y2 = y2[1];
  }

  // One sample of both channels, in place.
  void step(double (&x)[2], double a0, double a1, double a2, double b1, double b2) {
    double out[2];
    for (int c = 0; c < 2; ++c) out[c] = a0 * x[c] + a1 * x1[c] + a2 * x2[c] - b1 * y1[c] - b2 * y2[c];
    for (int c = 0; c < 2; ++c) {
      x2[c] = x1[c];
      x1[c] = x[c];
      y2[c] = y1[c];
      y1[c] = out[c];
      x[c] = out[c];
    }
  }
};

}  // namespace ops
