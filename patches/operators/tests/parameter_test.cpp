// Tests of the parameter value kept by a setter.
#include "operators/parameter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Parameter, LimitsValuesToItsRange) {
  struct Case {
    double in, stored;
  };
  constexpr double INF = std::numeric_limits<double>::infinity();
  // Inputs outside -100..100, infinities included, are clamped, and set still returns true.
  const Case cases[] = {{50, 50}, {-150, -100}, {150, 100}, {INF, 100}, {-INF, -100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    ops::Parameter p{.minimum = -100, .maximum = 100};
    EXPECT_TRUE(p.set(c.in));
    EXPECT_EQ(p.value, c.stored);
  }
}

TEST(Parameter, IgnoresNaN) {
  ops::Parameter p{.minimum = 0, .maximum = 100};
  p.set(30);
  // NaN makes set return false and leaves the stored 30 in place.
  EXPECT_FALSE(p.set(std::nan("")));
  EXPECT_EQ(p.value, 30);
}

TEST(Parameter, EnumeratedValuesRoundHalfAwayFromZero) {
  ops::Parameter p{.minimum = 0, .maximum = 3, .enumerated = true};
  // An enumerated parameter rounds to a whole number: 1.5 becomes 2 and 1.49 becomes 1.
  p.set(1.5);
  EXPECT_EQ(p.value, 2);
  p.set(1.49);
  EXPECT_EQ(p.value, 1);
}

TEST(Parameter, ReportsEachChangeOfStateOnce) {
  ops::Parameter p{.minimum = 0, .maximum = 100};
  p.set(0);
  // take_state_change returns true only when the value differs from the one last reported, and
  // then it records that value. Setting the same value again therefore reports nothing.
  EXPECT_FALSE(p.take_state_change());  // the reported value starts at 0
  p.set(10);
  EXPECT_TRUE(p.take_state_change());
  EXPECT_FALSE(p.take_state_change());
  p.set(10);
  EXPECT_FALSE(p.take_state_change());
}

}  // namespace
