#include "operators/biquad.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Biquad, FollowsTheDifferenceEquationAcrossBlocks) {
  std::vector<double> a0(4, 0.5), a1(4, 0.25), a2(4, 0.125), b1(4, -0.5), b2(4, 0.25);
  const ops::BiquadCoefficients c{a0.data(), a1.data(), a2.data(), b1.data(), b2.data()};
  ops::Biquad q;
  q.reset();
  const double x[4] = {1, 0, 0, 0};
  double y[4];
  q.perform(x, y, c, 2);
  q.perform(x + 2, y + 2, c, 2);
  // y0 = 0.5; y1 = 0.25 + 0.5*0.5 = 0.5; y2 = 0.125 + 0.5*0.5 - 0.25*0.5 = 0.25;
  // y3 = 0.5*0.25 - 0.25*0.5 = 0.
  EXPECT_EQ(y[0], 0.5);
  EXPECT_EQ(y[1], 0.5);
  EXPECT_EQ(y[2], 0.25);
  EXPECT_EQ(y[3], 0.0);
}

TEST(Biquad, ResetClearsTheHistory) {
  std::vector<double> one(1, 1.0), zero(1, 0.0);
  const ops::BiquadCoefficients c{one.data(), one.data(), one.data(), zero.data(), zero.data()};
  ops::Biquad q;
  const double x = 3;
  double y;
  q.perform(&x, &y, c, 1);
  q.reset();
  q.perform(&x, &y, c, 1);
  EXPECT_EQ(y, 3);
}

}  // namespace
