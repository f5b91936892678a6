// The ladder against its equations as written (two divisions per stage and solve, each step
// line by line): within rounding at every sample over sweeps of cutoff, resonance and level.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "operators/ladder_filter.hpp"

namespace {

// The filter's equations as written, one sample at a time.
struct ReferenceLadder {
  double previous_input = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, dc = 0;

  static double sat(double z) {
    const double z2 = z * z;
    const double den = z2 * (15 * z2 + 420) + 945;
    return den == 0 ? 0 : (z2 * (z2 + 105) + 945) / den;
  }
  static double inv(double z) { return z == 0 ? 0 : 1 / z; }

  struct Solution {
    double c1, c2, c3, y;
  };
  Solution solve(double x, double g, double k, double T0, double T1, double T2, double T3,
                 double T4) const {
    const double c1 = inv(1 + g * T1), c2 = inv(1 + g * T2), c3 = inv(1 + g * T3),
                 c4 = inv(1 + g * T4);
    const double B4 = g * T3 * c4;
    const double B3 = g * T2 * c3 * B4;
    const double B2 = g * T1 * c2 * B3;
    const double B1 = g * T0 * c1 * B2;
    const double d = 1 + k * B1;
    const double y =
        d == 0 ? 0 : (c3 * B4 * s3 + c4 * s4 + c2 * B3 * s2 + c1 * B2 * s1 + B1 * x) / d;
    return {c1, c2, c3, y};
  }

  double step(double x, double f, double k, double sample_rate) {
    const double r = sample_rate == 0 ? 0 : 1 / sample_rate;
    const double w = r * f * 3.141592653589793;
    const double w2 = w * w;
    const double p = 1 + w2 * (-0.429867256894 + 0.009981877999 * w2);
    const double g = p == 0 ? 0 : w * (0.999999492001 - 0.096524608111 * w2) / p;
    const double G = p == 0 ? 0 : 2 * g;
    const double m = (x + previous_input) * 0.5;

    const double T0 = sat(m - k * s4 + 0.5), T1 = sat(s1), T2 = sat(s2), T3 = sat(s3), T4 = sat(s4);
    const Solution first = solve(x, g, k, T0, T1, T2, T3, T4);
    const double y1 = first.y;

    const double T0r = sat(m - k * y1 + 0.5);
    const double u1 = T1 * first.c1 * (s1 + g * T0 * (x - k * y1));
    const double u2 = T2 * first.c2 * (s2 + g * u1);
    const double u3 = T3 * first.c3 * (s3 + g * u2);
    const double T1r = sat(u1), T2r = sat(u2), T3r = sat(u3), T4r = sat(y1);
    const Solution refined = solve(x, g, k, T0r, T1r, T2r, T3r, T4r);
    const double y = refined.y;

    dc = dc + r * (y - dc);
    const double out = y - dc;

    const double e = T0r * (x - k * y);
    const double o1 = T1r * refined.c1 * (s1 + g * e);
    s1 = s1 + G * (e - o1);
    const double o2 = T2r * refined.c2 * (s2 + g * o1);
    const double q = s3 + g * o2;
    const double o3 = T3r * refined.c3 * q;
    s2 = s2 + G * (o1 - o2);
    s4 = s4 + G * (o3 - T4r * y);
    s3 = s3 + G * (o2 - o3);
    previous_input = x;
    return out;
  }
};

struct Sweep {
  double rate, k, level;
};

// Every sweep: the cutoff from 20 Hz up to 20480 Hz and back over half a second (the voice's
// range) under a 220 Hz saw of the level plus a 3.1 kHz sine of a tenth of it.
std::vector<Sweep> sweeps() {
  std::vector<Sweep> all;
  for (double rate : {44100.0, 48000.0, 96000.0})
    for (double k : {0.25, 1.21, 2.65, 4.0, 5.05})
      for (double level : {1e-3, 0.1, 1.0, 3.0, 10.0}) all.push_back({rate, k, level});
  return all;
}
double input(const Sweep& s, long i) {
  const double t = double(i) / s.rate;
  return s.level * (2 * std::fmod(220 * t, 1.0) - 1 + 0.1 * std::sin(2 * M_PI * 3100 * t));
}
double cutoff(long i, long n) {
  return 20 * std::pow(1024.0, 1 - std::fabs(2 * double(i) / double(n) - 1));
}

bool near(double a, double reference, double relative, double absolute) {
  return std::fabs(a - reference) <= std::fmax(relative * std::fabs(reference), absolute);
}

// Each sample from the reference's own state: the output within 1e-12 relative or 1e-15
// absolute, the states (differences of terms up to 2g times larger) within 1e-12 of the larger
// of their size and 1. The self-oscillating loop carries any rounding difference along, so a
// free run is held to the voice's bound instead (below).
TEST(LadderReference, EachStepWithinRoundingOfTheEquations) {
  for (const Sweep& s : sweeps()) {
    SCOPED_TRACE(s.rate);
    SCOPED_TRACE(s.k);
    SCOPED_TRACE(s.level);
    ReferenceLadder reference;
    ops::LadderFilter ladder;
    const long n = long(s.rate) / 2;
    long outputs_off = 0, states_off = 0;
    for (long i = 0; i < n; ++i) {
      ladder.previous_input = reference.previous_input;
      ladder.s1 = reference.s1;
      ladder.s2 = reference.s2;
      ladder.s3 = reference.s3;
      ladder.s4 = reference.s4;
      ladder.dc = reference.dc;
      const double x = input(s, i), f = cutoff(i, n);
      double y = 0;
      ladder.perform(&x, &f, s.k, &y, 1, s.rate);
      outputs_off += !near(y, reference.step(x, f, s.k, s.rate), 1e-12, 1e-15);
      const double states[][2] = {{ladder.s1, reference.s1},
                                  {ladder.s2, reference.s2},
                                  {ladder.s3, reference.s3},
                                  {ladder.s4, reference.s4},
                                  {ladder.dc, reference.dc}};
      for (const auto& pair : states) states_off += !near(pair[0], pair[1], 1e-12, 1e-12);
    }
    EXPECT_EQ(outputs_off, 0);
    EXPECT_EQ(states_off, 0);
  }
}

// The same sweeps run freely, in blocks of 128: every sample within 1e-9 of the reference.
TEST(LadderReference, FreeRunWithinTheVoicesBound) {
  for (const Sweep& s : sweeps()) {
    SCOPED_TRACE(s.rate);
    SCOPED_TRACE(s.k);
    SCOPED_TRACE(s.level);
    ReferenceLadder reference;
    ops::LadderFilter ladder;
    const long n = long(s.rate) / 2;
    std::vector<double> in(n), f(n), out(n);
    for (long i = 0; i < n; ++i) {
      in[i] = input(s, i);
      f[i] = cutoff(i, n);
    }
    for (long at = 0; at < n; at += 128)
      ladder.perform(&in[at], &f[at], s.k, &out[at], std::min(128L, n - at), s.rate);
    double worst = 0;
    for (long i = 0; i < n; ++i)
      worst = std::fmax(worst, std::fabs(out[i] - reference.step(in[i], f[i], s.k, s.rate)));
    EXPECT_LE(worst, 1e-9);
  }
}

}  // namespace
