/*
 * Checks the band-limited saw and pulse shapes against exact levels. It also checks that they are
 * continuous at the segment borders dt, 2 dt and 3 dt after the reset and after the width. Last, a
 * StepShape must give the same bits as passing dt directly.
 */
#include "operators/bandlimited_oscillators.hpp"

#include <gtest/gtest.h>

TEST(BandlimitedSaw, StartsBelowOneAfterAReset) {
  EXPECT_DOUBLE_EQ(ops::bandlimited_saw(0, 0.01), 0.97);
  // At phase 0.5 with dt 0.01 the saw is 2x - 1.03, which is 3 dt below 2x - 1.
  EXPECT_DOUBLE_EQ(ops::bandlimited_saw(0.5, 0.01), 2 * 0.5 - 1.03);
}

TEST(BandlimitedSaw, ContinuousAtTheSegmentBorders) {
  const double dt = 0.01;
  for (double border : {dt, 2 * dt, 3 * dt}) {
    SCOPED_TRACE(border);
    // The literal constants 0.333333 and 0.666666 leave steps of about 1e-5.
    EXPECT_NEAR(ops::bandlimited_saw(border - 1e-12, dt), ops::bandlimited_saw(border, dt), 2e-5);
  }
}

TEST(BandlimitedPulse, LevelsFollowTheWidth) {
  struct Case {
    double w, low, high;
  };
  // Both cases fit a low level of -2(1 - w) and a high level of 2w, whose mean over a period is 0:
  // for w 0.25, 0.25 * -1.5 + 0.75 * 0.5 = 0.
  constexpr Case CASES[] = {{0.5, -1, 1}, {0.25, -1.5, 0.5}};
  for (auto c : CASES) {
    SCOPED_TRACE(c.w);
    EXPECT_DOUBLE_EQ(ops::bandlimited_pulse(c.w / 2, c.w, 0.001), c.low);
    EXPECT_DOUBLE_EQ(ops::bandlimited_pulse((1 + c.w) / 2, c.w, 0.001), c.high);
  }
  EXPECT_DOUBLE_EQ(ops::bandlimited_pulse(0, 0.3, 0.01), 0.6);  // 2w on a reset sample
}

TEST(BandlimitedPulse, ContinuousAtTheSegmentBorders) {
  const double dt = 0.01, w = 0.5;
  for (double border : {dt, 2 * dt, 3 * dt, w + dt, w + 2 * dt, w + 3 * dt}) {
    SCOPED_TRACE(border);
    EXPECT_NEAR(ops::bandlimited_pulse(border - 1e-12, w, dt),
                ops::bandlimited_pulse(border, w, dt), 1e-6);
  }
}

TEST(StepShape, KeepsTheFactorsOfItsFrequencyAndRate) {
  struct Case {
    double hz, rate;
  };
  // The repeated case updates the shape with unchanged values, and a rate of 0 gives dt 0.
  constexpr Case CASES[] = {{440, 48000}, {440, 48000}, {12000, 48000}, {20, 44100}, {440, 0}};
  ops::StepShape shape;
  for (auto c : CASES) {
    SCOPED_TRACE(c.hz);
    SCOPED_TRACE(c.rate);
    shape.update(c.hz, c.rate);
    const double dt = c.rate == 0 ? 0 : c.hz / c.rate;
    EXPECT_EQ(shape.dt, dt);
    for (double x : {0.0, dt / 2, 1.5 * dt, 2.5 * dt, 0.3, 0.7, 0.999}) {
      // EXPECT_EQ asks for identical doubles, not near ones.
      EXPECT_EQ(ops::bandlimited_saw(x, shape), ops::bandlimited_saw(x, dt));
      EXPECT_EQ(ops::bandlimited_pulse(x, 0.3, shape), ops::bandlimited_pulse(x, 0.3, dt));
    }
  }
}
