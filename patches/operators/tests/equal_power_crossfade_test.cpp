/*
 * Checks equal_power_crossfade(a, b, x) and the EqualPowerCrossfade object. At or past 0 or 1, x
 * passes one side bit for bit. Between them, the squared gains sum to one. The object must also
 * match the function sample for sample, through repeated values and NaN.
 */
#include "operators/equal_power_crossfade.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(EqualPowerCrossfade, SelectsOneSideAtTheEndsAndKeepsPowerBetween) {
  struct Case {
    double x, a_gain, b_gain;
  };
  const double h = std::cos(0.7853981633974483);
  const Case CASES[] = {{0, 1, 0}, {1, 0, 1}, {-3, 1, 0}, {7, 0, 1}, {0.5, h, h}};
  for (auto c : CASES) {
    SCOPED_TRACE(c.x);
    EXPECT_DOUBLE_EQ(ops::equal_power_crossfade(1, 0, c.x), c.a_gain);
    EXPECT_DOUBLE_EQ(ops::equal_power_crossfade(0, 1, c.x), c.b_gain);
  }
  for (double x = 0; x <= 1; x += 0.125) {
    const double ga = ops::equal_power_crossfade(1, 0, x), gb = ops::equal_power_crossfade(0, 1, x);
    EXPECT_NEAR(ga * ga + gb * gb, 1, 1e-12) << x;
  }
}

TEST(EqualPowerCrossfade, EndsPassTheirSideBitForBit) {
  const double a = 0.123456789012345, b = -0.987654321;
  EXPECT_EQ(ops::equal_power_crossfade(a, b, 0), a);
  EXPECT_EQ(ops::equal_power_crossfade(a, b, 1), b);
}

TEST(EqualPowerCrossfade, TheSideThatIsOffStillReachesTheSum) {
  const double inf = std::numeric_limits<double>::infinity();
  // At x = 0, b's gain is zero, yet an infinite b still gives NaN, so the off side is multiplied
  // in rather than skipped.
  EXPECT_TRUE(std::isnan(ops::equal_power_crossfade(1, inf, 0)));
}

}  // namespace

namespace {

TEST(EqualPowerCrossfade, KeptGainsGiveTheSameSamples) {
  ops::EqualPowerCrossfade fade;
  // Repeats and NaN test what the object keeps between calls; each result is compared with a fresh
  // call of the function.
  const double xs[] = {0, 0, 0.25, 0.25, 0.5, 1, 1.5, -0.5, NAN, 0.75, 0.75};
  for (double x : xs) {
    SCOPED_TRACE(x);
    const double got = fade.process(0.3, -0.8, x), want = ops::equal_power_crossfade(0.3, -0.8, x);
    if (std::isnan(want))
      EXPECT_TRUE(std::isnan(got));
    else
      EXPECT_EQ(got, want);
  }
}

}  // namespace
