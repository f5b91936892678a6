#include "operators/random_ramp.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RandomRamp, RunsStraightLinesBetweenDrawsInMinusOneToOne) {
  ops::RandomRamp ramp;
  ramp.seed(5);
  ramp.prepare(100);  // one segment per 100 samples
  double previous = ramp.next();
  int corners = 0;
  double slope = 0;
  for (int i = 1; i < 1000; ++i) {
    const double y = ramp.next();
    ASSERT_GE(y, -1);
    ASSERT_LT(y, 1);
    ASSERT_LT(std::fabs(y - previous), 0.021);  // continuous: at most 2 per 100 samples
    const double s = y - previous;
    if (i > 1 && std::fabs(s - slope) > 1e-9) ++corners;
    slope = s;
    previous = y;
  }
  // Ten segments; the slope changes on the sample that starts a segment and the one after.
  EXPECT_GE(corners, 16);
  EXPECT_LE(corners, 22);
}

}  // namespace
