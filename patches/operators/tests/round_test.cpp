// Tests of rounding to a step.
#include "operators/round.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Round, HalvesGoAwayFromZero) {
  struct Case {
    double x, rounded;
  };
  // Exact halves such as 2.5 and -2.5 move away from zero; 2.49, -2.51 and 69.495 lie off their
  // halves and round to the nearer whole.
  constexpr Case CASES[] = {{0.5, 1},    {-0.5, -1}, {2.5, 3},     {-2.5, -3}, {2.49, 2},
                            {-2.51, -3}, {0, 0},     {69.495, 69}, {69.5, 70}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(ops::round_half_away(c.x), c.rounded);
  }
}

TEST(Round, RoundsToAStep) {
  // 0.495 sits at a half step of 0.01 and is expected to go up to 0.5.
  EXPECT_DOUBLE_EQ(ops::round_to_step(0.495, 0.01), 0.5);
  EXPECT_DOUBLE_EQ(ops::round_to_step(0.19564, 0.01), 0.2);
  EXPECT_EQ(ops::round_to_step(69.4, 1), 69);
}

}  // namespace
