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
  // sat(z) as its numerator and denominator, both at least 945 for finite z.
  struct Ratio {
    double num, den;
  };
  static Ratio sat_ratio(double z) {
    const double z2 = z * z;
    return {z2 * (z2 + 105) + 945, z2 * (15 * z2 + 420) + 945};
  }

  // The loop solved with the input's saturation factor t0 and the stages' saturation ratios
  // r1..r4 (t = num / den): for the stages 1-3 the products a = t c of their factor and
  // c = 1 / (1 + g t), and the output y. With g >= 0 and k >= 0 no denominator is below 945.
  //
  // The equations' chain B4 = g t3 c4, B3 = g t2 c3 B4, B2 = g t1 c2 B3, B1 = g t0 c1 B2 with
  // y = (c3 B4 s3 + c4 s4 + c2 B3 s2 + c1 B2 s1 + B1 x) / (1 + k B1), written with a = t c:
  //   y = c4 h / (1 + k c4 p0),  h = s4 + p3 s3 + p2 s2 + p1 s1 + p0 x,
  //   p3 = g a3, p2 = p3 g a2, p1 = p2 g a1, p0 = p1 g t0  (so c3 B4 = c4 p3, ..., B1 = c4 p0),
  // and with a = num / (den + g num) and c4 = den4 / (den4 + g num4): one division per stage
  // and one for y, where the equations take two per stage and one for y.
  struct Solution {
    double a1, a2, a3, y;
  };
  Solution solve(double x, double g, double k, double t0, Ratio r1, Ratio r2, Ratio r3,
                 Ratio r4) const {
    const double a1 = r1.num / (r1.den + g * r1.num);
    const double a2 = r2.num / (r2.den + g * r2.num);
    const double a3 = r3.num / (r3.den + g * r3.num);
    const double p3 = g * a3, p2 = p3 * (g * a2), p1 = p2 * (g * a1), p0 = p1 * (g * t0);
    const double h = (s4 + p3 * s3) + (p2 * s2 + (p1 * s1 + p0 * x));
    return {a1, a2, a3, r4.den * h / (r4.den + g * r4.num + k * r4.den * p0)};
  }

  // The stage outputs o1 = a1 (s1 + g t0 w), o2 = a2 (s2 + g o1), o3 = a3 (s3 + g o2) of a
  // solution's factors for the loop's input w, as o = base + slope w: the bases and slopes are
  // ready before w is.
  struct StageOutputs {
    double o1, o2, o3;
  };
  StageOutputs stage_outputs(double g, double t0, const Solution& f, double w) const {
    const double base1 = f.a1 * s1, slope1 = f.a1 * (g * t0);
    const double base2 = f.a2 * (s2 + g * base1), slope2 = f.a2 * (g * slope1);
    const double base3 = f.a3 * (s3 + g * base2), slope3 = f.a3 * (g * slope2);
    return {base1 + slope1 * w, base2 + slope2 * w, base3 + slope3 * w};
  }

  // Greatest angle pi f / sample rate the prewarp takes, a little above that of 20480 Hz at
  // 44.1 kHz (1.45895): g stays below about 9. Towards half the sample rate g grows without
  // bound (about 1e4 at it); the stages then wander to hundreds unseen in the output, and a
  // later fall of g lets them drive the loop past its saturation until it overflows.
  static constexpr double MAX_ANGLE = 1.459;

  // Prewarped integrator gain g for cutoff f (Hz) and r = 1 / sample rate, about
  // tan(pi f / sample rate) up to MAX_ANGLE; kept for the next samples of the same cutoff.
  void prewarp(double f, double r) {
    const double angle = r * f * 3.141592653589793;
    const double w = angle > MAX_ANGLE ? MAX_ANGLE : angle;
    const double w2 = w * w;
    const double p = 1 + w2 * (-0.429867256894 + 0.009981877999 * w2);
    gain = p == 0 ? 0 : w * (0.999999492001 - 0.096524608111 * w2) / p;
    last_cutoff = f;
    last_r = r;
  }

  // Filters n samples of in with the per-sample cutoff (Hz, 0 up to half the sample rate) and
  // the block resonance k (0.25 .. 5.05); the state carries over to the next block.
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
      const Solution first =
          solve(x, g, k, T0, sat_ratio(s1), sat_ratio(s2), sat_ratio(s3), sat_ratio(s4));
      const double y1 = first.y;

      // Refinement, saturation factors at the stage outputs u that y1 implies.
      const double T0r = sat(m - k * y1 + 0.5);
      const StageOutputs u = stage_outputs(g, T0, first, x - k * y1);
      const Ratio R4r = sat_ratio(y1);
      const Solution refined =
          solve(x, g, k, T0r, sat_ratio(u.o1), sat_ratio(u.o2), sat_ratio(u.o3), R4r);
      const double y = refined.y;

      dc = flush_tiny(dc + r * (y - dc));
      out[i] = y - dc;

      // Integrators, driven by the stage outputs o of the refined factors (e the first's input).
      const double e = T0r * (x - k * y);
      const StageOutputs o = stage_outputs(g, T0r, refined, x - k * y);
      const double T4r = R4r.num / R4r.den;
      s1 = flush_tiny(s1 + G * (e - o.o1));
      s2 = flush_tiny(s2 + G * (o.o1 - o.o2));
      s4 = flush_tiny(s4 + G * (o.o3 - T4r * y));
      s3 = flush_tiny(s3 + G * (o.o2 - o.o3));
      previous_input = x;
    }
  }
};

}  // namespace ops
