// Tests of the one-pole low-pass.
#include "operators/onepole_lowpass.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(OnePoleLowpass, CoefficientsFollowCutoffWithinLimits) {
  struct Case {
    double cutoff_hz, sample_rate, a, b;
  };
  // For 1000 Hz at 48 kHz, a = 1 - exp(-2π·1000/48000), which is about 0.123, and b is its
  // complement.
  const double a1000 = 1 - std::exp(-6283.185307179586 / 48000);
  // a is held within 1e-5..0.99999. b is then 1 - a in floating point, so at the upper limit it
  // comes out as 9.99999999995449e-06 rather than exactly 1e-5.
  const Case cases[] = {
      {1000, 48000, a1000, 1 - a1000},
      {1e9, 48000, 0.99999, 9.99999999995449e-06},  // a above the upper limit
      {0.01, 48000, 1e-05, 0.99999},                // a below the lower limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cutoff_hz);
    ops::OnePoleLowpass lp;
    lp.reset();
    lp.process(0, c.cutoff_hz, c.sample_rate);
    EXPECT_EQ(lp.a, c.a);
    EXPECT_EQ(lp.b, c.b);
  }
}

TEST(OnePoleLowpass, SettlesOnStepInput) {
  ops::OnePoleLowpass lp;
  lp.reset();
  // Starting from an output of 0, the first response to a unit step equals a.
  EXPECT_EQ(lp.process(1.0, 1000, 48000), lp.a);
  double y = 0;
  // 4800 samples (0.1 s) with b about 0.877 leave an error far below 1e-12.
  for (int i = 0; i < 4800; ++i) y = lp.process(1.0, 1000, 48000);
  EXPECT_NEAR(y, 1.0, 1e-12);
}

TEST(OnePoleLowpass, ResetClearsStateAndRecomputes) {
  ops::OnePoleLowpass lp;
  lp.reset();
  lp.process(1.0, 1000, 48000);
  // reset zeroes the output and a and sets recompute, so the next process call computes the
  // coefficients again.
  lp.reset();
  EXPECT_EQ(lp.y, 0);
  EXPECT_EQ(lp.a, 0);
  EXPECT_TRUE(lp.recompute);
  EXPECT_EQ(lp.process(1.0, 1000, 48000), 1 - std::exp(-6283.185307179586 / 48000));
}

TEST(OnePoleLowpass, NewCutoffRecomputesCoefficients) {
  ops::OnePoleLowpass lp;
  lp.reset();
  lp.process(0, 1000, 48000);
  // A changed cutoff triggers recomputation, and last_cutoff records the new value.
  lp.process(0, 2000, 48000);
  EXPECT_EQ(lp.a, 1 - std::exp(-(6.283185307179586 * 2000) / 48000));
  EXPECT_EQ(lp.last_cutoff, 2000);
}

}  // namespace
