// Non-linear four-pole ladder low-pass solved without a unit delay: the loop is linearized
// around the stage states, solved, linearized again at the stages that solution implies and
// solved once more; four trapezoidal integrators then advance. Saturation is a rational
// tanh(z)/z; a one-second DC tracker takes the input stage's offset out of the output. States
// that decay below 1e-30 are flushed to 0, so that silence never runs on subnormal numbers.
#pragma once

#include "operators/flush_tiny.hpp"

namespace ops {

struct LadderFilter {
  double previous_input = 0;
  double s1 = 0, s2 = 0, s3 = 0, s4 = 0;  // integrator states, s4 the output stage
  double dc = 0;                          // running mean of the output
  double gain = 0;                        // g of the last cutoff
  double last_cutoff = 0;                 // Hz
  double last_r = 0;                      // 1 / sample rate of the last cutoff

  // Back to rest, as freshly made.
  void reset() { *this = LadderFilter{}; }

  // tanh(z)/z as a rational function: 1 at 0, tending to 1/15.
  static double sat(double z) {
    const double z2 = z * z;
    const double den = z2 * (15 * z2 + 420) + 945;
    return den == 0 ? 0 : (z2 * (z2 + 105) + 945) / den;
  }
  static double inv(double z) { return z == 0 ? 0 : 1 / z; }

  // The loop solved with the saturation factors t0 (input) and t1..t4 (stages): the stages'
  // factors c = 1 / (1 + g t) and the output y.
  struct Solution {
    double c1, c2, c3, y;
  };
  Solution solve(double x, double g, double k, double t0, double t1, double t2, double t3,
                 double t4) const {
    const double c1 = inv(1 + g * t1);
    const double c2 = inv(1 + g * t2);
    const double c3 = inv(1 + g * t3);
    const double c4 = inv(1 + g * t4);
    const double B4 = g * t3 * c4;
    const double B3 = g * t2 * c3 * B4;
    const double B2 = g * t1 * c2 * B3;
    const double B1 = g * t0 * c1 * B2;
    const double d = 1 + k * B1;
    const double y =
        d == 0 ? 0 : (c3 * B4 * s3 + c4 * s4 + c2 * B3 * s2 + c1 * B2 * s1 + B1 * x) / d;
    return {c1, c2, c3, y};
  }

  // Prewarped integrator gain g for cutoff f (Hz) and r = 1 / sample rate, about
  // tan(pi f / sample rate); kept for the next samples of the same cutoff.
  void prewarp(double f, double r) {
    const double w = r * f * 3.141592653589793;
    const double w2 = w * w;
    const double p = 1 + w2 * (-0.429867256894 + 0.009981877999 * w2);
    gain = p == 0 ? 0 : w * (0.999999492001 - 0.096524608111 * w2) / p;
    last_cutoff = f;
    last_r = r;
  }

  // Filters n samples of in with the per-sample cutoff (Hz) and the block resonance k
  // (0.25 .. 5.05); the state carries over to the next block.
  void perform(const double* in, const double* cutoff, double k, double* out, long n,
               double sample_rate) {
    const double r = sample_rate == 0 ? 0 : 1 / sample_rate;
    for (long i = 0; i < n; ++i) {
      const double x = in[i];
      const double f = cutoff[i];
      if (!(f == last_cutoff && r == last_r)) prewarp(f, r);
      const double g = gain;
      const double G = 2 * gain;
      const double m = (x + previous_input) * 0.5;

      // First solve, saturation factors at the stored states.
      const double T0 = sat(m - k * s4 + 0.5);
      const double T1 = sat(s1);
      const double T2 = sat(s2);
      const double T3 = sat(s3);
      const Solution first = solve(x, g, k, T0, T1, T2, T3, sat(s4));
      const double y1 = first.y;

      // Refinement, saturation factors at the stage outputs y1 implies.
      const double T0r = sat(m - k * y1 + 0.5);
      const double u1 = T1 * first.c1 * (s1 + g * T0 * (x - k * y1));
      const double u2 = T2 * first.c2 * (s2 + g * u1);
      const double u3 = T3 * first.c3 * (s3 + g * u2);
      const double T1r = sat(u1);
      const double T2r = sat(u2);
      const double T3r = sat(u3);
      const double T4r = sat(y1);
      const Solution refined = solve(x, g, k, T0r, T1r, T2r, T3r, T4r);
      const double y = refined.y;
      const double c1r = refined.c1, c2r = refined.c2, c3r = refined.c3;

      dc = flush_tiny(dc + r * (y - dc));
      out[i] = y - dc;

      // Integrators, each line with the values as they stand.
      const double e = T0r * (x - k * y);
      const double o1 = T1r * c1r * (s1 + g * e);
      s1 = flush_tiny(s1 + G * (e - o1));
      const double o2 = T2r * c2r * (s2 + g * o1);
      const double q = s3 + g * o2;
      const double o3 = T3r * c3r * q;
      s2 = flush_tiny(s2 + G * (o1 - o2));
      s4 = flush_tiny(s4 + G * (o3 - T4r * y));
      s3 = flush_tiny(s3 + G * (o2 - o3));
      previous_input = x;
    }
  }
};

}  // namespace ops
