/*
 * Checks ops::Biquad against y = a0 x + a1 x1 + a2 x2 - b1 y1 - b2 y2 with per-sample coefficient
 * arrays, including across a split between blocks. It also checks reset() and that BiquadPair
 * reproduces two separate filters bit for bit.
 */
#include "operators/biquad.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(Biquad, FollowsTheDifferenceEquationAcrossBlocks) {
  std::vector<double> a0(4, 0.5), a1(4, 0.25), a2(4, 0.125), b1(4, -0.5), b2(4, 0.25);
  const ops::BiquadCoefficients c{a0.data(), a1.data(), a2.data(), b1.data(), b2.data()};
  ops::Biquad q;
  q.reset();
  const double x[4] = {1, 0, 0, 0};
  double y[4];
  // Two blocks of two samples each; the history carries from the first block into the second.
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
  // Without the reset, a1 times the stored input 3 would make this 6.
  EXPECT_EQ(y, 3);
}

TEST(BiquadPair, GivesEachChannelTheSingleFiltersSamplesBitForBit) {
  ops::Biquad left, right;
  left.step(0.3, 0.2, 0.1, 0.05, -0.4, 0.2);  // histories that differ between the channels
  // of() starts the two lanes from the two filters' states; left and right then go on alone as the
  // reference.
  ops::BiquadPair pair = ops::BiquadPair::of(left, right);
  for (int i = 0; i < 64; ++i) {
    SCOPED_TRACE(i);
    const double a0 = 0.2 + 0.001 * i, a1 = -0.31, a2 = 0.17, b1 = -1.1, b2 = 0.45;
    const double l = std::sin(0.37 * i), r = std::cos(0.11 * i) - 0.5;
    double x[2] = {l, r};
    pair.step(x, a0, a1, a2, b1, b2);
    EXPECT_EQ(x[0], left.step(l, a0, a1, a2, b1, b2));
    EXPECT_EQ(x[1], right.step(r, a0, a1, a2, b1, b2));
  }
  ops::Biquad kept_left, kept_right;
  // keep() writes the lanes' states back into two single filters.
  pair.keep(kept_left, kept_right);
  EXPECT_EQ(kept_left.y1, left.y1);
  EXPECT_EQ(kept_right.x2, right.x2);
}

}  // namespace
