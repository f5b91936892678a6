/*
 * Drives LadderFilter.perform(in, cutoff, k, out, n, rate) with per-sample cutoff arrays. It
 * checks the low-pass response, silence, the held states at zero cutoff, the DC tracker taken off
 * the output, empty blocks and sat. gain_db runs two seconds of a quiet sine and measures the
 * steady-state gain by correlating the second half with a sine and a cosine.
 */
#include "operators/ladder_filter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double SR = 48000;
constexpr double PI = 3.141592653589793;

// Gain in dB of the filter for a quiet sine at freq_hz, measured after one second by
// correlating the output with the input's sine and cosine over whole cycles.
double gain_db(double freq_hz, double cutoff_hz, double k) {
  ops::LadderFilter ladder;
  const long n = long(SR) * 2;
  std::vector<double> in(n), cutoff(n, cutoff_hz), out(n);
  for (long i = 0; i < n; ++i) in[i] = 0.001 * std::sin(2 * PI * freq_hz * double(i) / SR);
  ladder.perform(in.data(), cutoff.data(), k, out.data(), n, SR);
  const long from = long(SR);
  // Takes floor(freq / 2) whole cycles, about half a second. At 1000 Hz that is 500 cycles of 48
  // samples, so len is 24000 and no partial cycle biases the sums.
  const long len = long(std::floor(SR / freq_hz * std::floor(freq_hz / 2)));  // whole cycles
  double re = 0, im = 0;
  for (long i = from; i < from + len; ++i) {
    re += out[i] * std::sin(2 * PI * freq_hz * double(i) / SR);
    im += out[i] * std::cos(2 * PI * freq_hz * double(i) / SR);
  }
  // Over whole cycles, a sine of amplitude A gives sine and cosine sums whose hypotenuse is A *
  // len / 2, so doubling and dividing by len recovers A.
  const double amplitude = 2 * std::hypot(re, im) / double(len);
  return 20 * std::log10(amplitude / 0.001);
}

}  // namespace

// Resonance parameter 0 gives k = 0.25, 0.5 gives 2.65.
TEST(LadderFilter, LowPassResponseAtOneKilohertz) {
  struct Case {
    double freq, k, db;
  };
  constexpr Case CASES[] = {{100, 0.25, -2.5},
                            {1000, 0.25, -12.2},
                            {2000, 0.25, -28.7},
                            {4000, 0.25, -50.6},
                            {1000, 2.65, -4.5}};
  for (auto c : CASES) {
    SCOPED_TRACE(c.freq);
    SCOPED_TRACE(c.k);
    EXPECT_NEAR(gain_db(c.freq, 1000, c.k), c.db, 0.15);
  }
}

TEST(LadderFilter, SilenceStaysSilent) {
  ops::LadderFilter ladder;
  std::vector<double> zero(256, 0), cutoff(256, 1000), out(256, 1);
  ladder.perform(zero.data(), cutoff.data(), 5.05, out.data(), 256, SR);
  for (double v : out) EXPECT_EQ(v, 0);
}

TEST(LadderFilter, ZeroCutoffHoldsTheStates) {
  ops::LadderFilter ladder;
  ladder.s1 = 0.1;
  ladder.s4 = 0.4;
  const double x = 0.7, f = 0;
  double y = 0;
  ladder.perform(&x, &f, 1, &y, 1, SR);
  EXPECT_EQ(ladder.s1, 0.1);
  EXPECT_EQ(ladder.s4, 0.4);
  EXPECT_DOUBLE_EQ(y, 0.4 - 0.4 / SR);  // y = s4, less the DC estimate after its update
}

TEST(LadderFilter, DcTrackerHasAOneSecondTimeConstant) {
  ops::LadderFilter ladder;
  ladder.s4 = 1;  // with cutoff 0 the filter output stays 1
  const long n = long(SR);
  std::vector<double> in(n, 0), cutoff(n, 0), out(n);
  ladder.perform(in.data(), cutoff.data(), 0, out.data(), n, SR);
  // The output is s4 less the tracker, which rises toward 1 with a one-second constant, so after
  // SR samples the output is about e^-1.
  EXPECT_NEAR(out[n - 1], std::exp(-1.0), 1e-4);
}

TEST(LadderFilter, EmptyBlockLeavesTheState) {
  ops::LadderFilter ladder;
  ladder.s2 = 0.5;
  ladder.perform(nullptr, nullptr, 1, nullptr, 0, SR);
  EXPECT_EQ(ladder.s2, 0.5);
  EXPECT_EQ(ladder.previous_input, 0);
}

TEST(LadderFilter, SaturationIsTanhOverZ) {
  EXPECT_EQ(ops::LadderFilter::sat(0), 1);
  EXPECT_EQ(ops::LadderFilter::sat(0.5), (0.25 * 105.25 + 945) / (0.25 * 423.75 + 945));
  EXPECT_NEAR(ops::LadderFilter::sat(1e6), 1.0 / 15, 1e-6);
}
