/*
 * Checks the rate divider: on its first step after a divisor change it takes its phase from the
 * input, over time it makes the input's turns divided by the divisor, and a zero divisor or a
 * non-finite input leaves its output finite and steady.
 */
#include "operators/rate_divider.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RateDivider, ResyncsToTheInputOnADivisorChange) {
  struct Case {
    double divisor, expected;
  };
  for (Case c : {Case{4, 0.325}, Case{0.25, 0.2}, Case{1, 0.3}}) {
    SCOPED_TRACE(c.divisor);
    ops::RateDivider d;
    d.reset();
    d.set_divisor(c.divisor);
    EXPECT_NEAR(d.step(0.3), c.expected, 1e-15);
  }
}

TEST(RateDivider, RunsAtTheInputsSpeedOverTheDivisor) {
  for (double divisor : {4.0, 2.0, 0.5, 0.25}) {
    SCOPED_TRACE(divisor);
    ops::RateDivider d;
    d.reset();
    d.set_divisor(divisor);
    double phase = 0, turns = 0, last = d.step(0);
    for (int i = 0; i < 100000; ++i) {
      phase += 0.001;
      if (phase >= 1) phase -= 1;
      const double y = d.step(phase);
      EXPECT_GE(y, 0);
      EXPECT_LE(y, 1);
      // A fall of more than half from one sample to the next counts as one wrap of the output.
      if (y < last - 0.5) turns += 1;
      last = y;
    }
    // 100000 steps of 0.001 make 100 input turns, so divisor 0.25 expects about 400 wraps and 4
    // about 25.
    EXPECT_NEAR(turns, 100 / divisor, 1.0);
  }
}

TEST(RateDivider, ZeroHoldsAndANonFiniteInputCountsAsZero) {
  ops::RateDivider d;
  d.reset();
  d.set_divisor(0);
  EXPECT_EQ(d.step(0.7), 0);
  EXPECT_EQ(d.step(0.9), 0);
  ops::RateDivider e;
  e.reset();
  e.step(0.2);
  // A NaN input is expected to step the divider exactly as an input of 0 does.
  EXPECT_EQ(e.step(NAN), e.step(0.0));
  EXPECT_TRUE(std::isfinite(e.output));
}

}  // namespace
