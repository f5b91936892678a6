// Direct-form biquad driven by per-sample coefficient signals:
// y = a0 x + a1 x1 + a2 x2 - b1 y1 - b2 y2 (coefficients already normalised).
#pragma once

#include "operators/lanes.hpp"

namespace ops {

// Five coefficient signals of one filter, one value per sample each.
struct BiquadCoefficients {
  double* a0;
  double* a1;
  double* a2;
  double* b1;
  double* b2;
};

// One step of the filter on its state. V is double (one channel) or Lanes (two channels side by
// side, each lane computing exactly what one channel does).
template <class V>
V biquad_step(V in, double a0, double a1, double a2, double b1, double b2, V& x1, V& x2, V& y1,
              V& y2) {
  const V out = a0 * in + a1 * x1 + a2 * x2 - b1 * y1 - b2 * y2;
  x2 = x1;
  x1 = in;
  y2 = y1;
  y1 = out;
  return out;
}

struct Biquad {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  bool set_up = false;

  void reset() {
    x1 = x2 = y1 = y2 = 0;
    set_up = true;
  }

  // One sample with the coefficients a0 a1 a2 b1 b2.
  double step(double in, double a0, double a1, double a2, double b1, double b2) {
    return biquad_step(in, a0, a1, a2, b1, b2, x1, x2, y1, y2);
  }

  // n samples of x into y (y may be x).
  void perform(const double* x, double* y, const BiquadCoefficients& c, long n) {
    for (long i = 0; i < n; ++i) y[i] = step(x[i], c.a0[i], c.a1[i], c.a2[i], c.b1[i], c.b2[i]);
  }
};

// The same biquad on two channels with shared coefficients, the channels side by side so that
// one vector operation serves both (each lane computes exactly what Biquad::step does). The
// state is held in vector values, which the compiler keeps in registers across a loop.
struct BiquadPair : SectionLanes<BiquadPair> {
  // One sample of both channels.
  Lanes step(Lanes x, double a0, double a1, double a2, double b1, double b2) {
    return biquad_step(x, a0, a1, a2, b1, b2, x1, x2, y1, y2);
  }
  // The same in place.
  void step(double (&x)[2], double a0, double a1, double a2, double b1, double b2) {
    const Lanes out = step(Lanes{x[0], x[1]}, a0, a1, a2, b1, b2);
    x[0] = out[0];
    x[1] = out[1];
  }
};

}  // namespace ops
