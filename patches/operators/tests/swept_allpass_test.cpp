/*
 * Checks the allpass stages: two in series pass sines of several frequencies at unit amplitude,
 * degenerate rates and frequencies give finite coefficients, the block coefficient routine matches
 * the single one bit for bit, and a two-channel pair matches two single stages and hands their
 * state back.
 */
#include "operators/swept_allpass.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Amplitude of a sine at hz after two stages at f Hz, Q 1.
double pair_amplitude(double hz, double f, double rate = 48000) {
  ops::AllpassStage a, b;
  double sum = 0;
  const int n = 48000;
  for (int i = 0; i < n; ++i) {
    const auto c = ops::allpass_coefficients(f, 1, rate);
    const double y = b.step(a.step(std::sin(2 * std::numbers::pi * hz * i / rate), c), c);
    // Only the second half is summed so the start has settled; a sine's mean square is 1/2, so
    // sqrt(2 * sum / (n / 2)), which is sqrt(4 * sum / n), is its amplitude.
    if (i >= n / 2) sum += y * y;
  }
  return std::sqrt(4 * sum / n);
}

TEST(SweptAllpass, PassesEveryFrequencyAtUnitGain) {
  for (double hz : {100.0, 1500.0, 9000.0}) EXPECT_NEAR(pair_amplitude(hz, 1500), 1, 1e-3) << hz;
}

TEST(SweptAllpass, DegenerateInputsStayFinite) {
  const auto zero_rate = ops::allpass_coefficients(1000, 1, 0);
  EXPECT_EQ(zero_rate.a1, -2);
  EXPECT_EQ(zero_rate.b0, 1);
  const auto negative = ops::allpass_coefficients(-5, 0, 48000);  // f 0, Q 1e-6
  EXPECT_TRUE(std::isfinite(negative.b0));
  EXPECT_TRUE(std::isfinite(negative.a1));
}

TEST(SweptAllpass, BlockGivesTheSingleCoefficientsBitForBit) {
  // Frequencies below 0, ordinary and far beyond the fast sine's reach; rates with and without.
  const std::vector<double> f = {-5, 0, 90, 1500, 2415.5, 4500, 23999, 1e12, 3.3e6, 700};
  // Q 0 and rate 0 take the degenerate paths; each result is compared exactly against
  // allpass_coefficients.
  for (double q : {1.0, 0.7, 2.5, 0.0}) {
    for (double rate : {48000.0, 0.0}) {
      SCOPED_TRACE(testing::Message() << "q " << q << " rate " << rate);
      // Lengths 7 and 10 run the block at two sizes; only the full run includes 1e12, 3.3e6 and
      // 700.
      for (std::size_t n : {std::size_t(7), f.size()}) {  // the last run reaches the far ones
        std::vector<double> b0(n), a1(n);
        ops::allpass_coefficients_block(f.data(), q, rate, b0.data(), a1.data(), long(n));
        for (std::size_t i = 0; i < n; ++i) {
          const auto c = ops::allpass_coefficients(f[i], q, rate);
          EXPECT_EQ(b0[i], c.b0) << f[i];
          EXPECT_EQ(a1[i], c.a1) << f[i];
        }
      }
    }
  }
}

TEST(AllpassPair, GivesEachChannelTheSingleStagesSamplesBitForBit) {
  ops::AllpassStage left, right;
  // Only the left stage is stepped, so the pair starts from two different histories and any mixing
  // of the channels would show.
  left.step(0.4, ops::allpass_coefficients(900, 1, 48000));  // histories that differ
  ops::AllpassPair pair = ops::AllpassPair::of(left, right);
  for (int i = 0; i < 64; ++i) {
    SCOPED_TRACE(i);
    // The coefficients change every sample, as in a sweep.
    const auto c = ops::allpass_coefficients(1500 + 40 * i, 1, 48000);
    const double l = std::sin(0.37 * i), r = std::cos(0.11 * i) - 0.5;
    double x[2] = {l, r};
    pair.step(x, c);
    EXPECT_EQ(x[0], left.step(l, c));
    EXPECT_EQ(x[1], right.step(r, c));
  }
  ops::AllpassStage kept_left, kept_right;
  // keep writes the pair's state back into single stages; y2 and x1 are compared as samples of
  // that state.
  pair.keep(kept_left, kept_right);
  EXPECT_EQ(kept_left.y2, left.y2);
  EXPECT_EQ(kept_right.x1, right.x1);
}

}  // namespace
