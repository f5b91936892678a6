// Second-order all-pass (Audio EQ Cookbook, normalised) whose frequency may move every sample:
// the coefficients are made once per sample and shared by every stage tuned alike.
#pragma once

#include <cmath>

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
    k = -2 * std::cos(w);
    h = 0.5 * std::sin(w);
  }
  const double alpha = h / q;
  const double a0 = 1 + alpha;
  if (a0 == 0) return {};
  return {(1 - alpha) / a0, k / a0};
}

struct AllpassStage {
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  void reset() { x1 = x2 = y1 = y2 = 0; }

  double step(double x, const AllpassCoefficients& c) {
    const double y = c.b0 * x + c.a1 * x1 + x2 - c.a1 * y1 - c.b0 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

}  // namespace ops
