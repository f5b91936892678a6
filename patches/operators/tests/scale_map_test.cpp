#include "operators/scale_map.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

TEST(ScaleMap, FollowsItsPowerCurve) {
  struct Case {
    ops::ScaleMap scale;
    double in, out, tolerance;
  };
  const Case CASES[] = {
      {{0, 100, 150, 1500, 1.9475}, 0, 150, 0},
      {{0, 100, 150, 1500, 1.9475}, 50, 500.0079, 1e-4},
      {{0, 100, 150, 1500, 1.9475}, 100, 1500, 0},
      {{0, 100, 25, 100, 1.585}, 50, 49.9994, 1e-4},
      {{0, 100, 1000, 0, 0.5}, 50, 1000 * (1 - std::sqrt(0.5)), 1e-9},
      {{0, 100, 100, 0, 0.5}, 0, 100, 0},
      {{0, 100, 100, 0, 0.5}, 100, 0, 0},
      {{0, 100, 0, 0.5, 1}, 50, 0.25, 0},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.in);
    EXPECT_NEAR(c.scale.map(c.in), c.out, c.tolerance);
  }
}

TEST(ScaleMap, MirrorsTheCurveBelowTheInputRange) {
  const ops::ScaleMap gap{0, 100, 1000, 0, 0.5};
  EXPECT_DOUBLE_EQ(gap.map(-100), 2000);
}

TEST(ScaleMap, EqualInputBoundsGiveTheOutputLow) {
  const ops::ScaleMap flat{5, 5, 3, 9, 1};
  EXPECT_EQ(flat.map(123), 3);
}

TEST(ScaleMap, HugePowersGiveTheOutputLow) {
  const ops::ScaleMap steep{0, 1, 0, 1, 400};
  EXPECT_EQ(steep.map(1e10), 0);
}

}  // namespace

namespace {

TEST(ScaleMap, ThreeHalvesPowerKeepsItsSignAndEdges) {
  // Output low -0 and range 1: the output is the signed power itself, the sign of a zero too.
  const ops::ScaleMap sweep{0, 1, -0.0, 1, 1.5};
  const double nan = std::nan(""), inf = INFINITY;
  const double CASES[][2] = {
      {0.25, 0.125}, {-0.25, -0.125}, {4, 8},      {-4, -8},   {2, 2 * std::sqrt(2.0)},
      {0.0, -0.0},   {-0.0, -0.0},    {nan, -0.0}, {inf, 0.0}, {-inf, -0.0},
      {1e300, 0.0},  {-1e300, -0.0},
  };
  for (const auto& [in, out] : CASES) {
    SCOPED_TRACE(in);
    EXPECT_EQ(std::bit_cast<uint64_t>(sweep.map_three_halves(in)), std::bit_cast<uint64_t>(out));
  }
}

TEST(ScaleMap, AddsTheOutputLowWithOneRounding) {
  const ops::ScaleMap gain{0, 0.5, 1, 1.41, 1};
  for (double x : {0.1, 0.25, 0.3337}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(gain.map(x), std::fma(x * (1 / 0.5), 1.41 - 1, 1.0));
  }
}

}  // namespace

namespace {

TEST(ScaleMap, MapsABlockLikeEachValue) {
  ops::ScaleMap sweep{0, 1, 1500, 4500, 1.5};
  const double x[] = {0, 0, 0.3, 0.3, 0.3, 0.7, NAN, NAN, 0.1};
  double y[9];
  sweep.map_block(x, y, 9);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    if (std::isnan(x[i]))
      EXPECT_EQ(y[i], sweep.map(x[i])) << "a NaN power gives the output low";
    else
      EXPECT_EQ(y[i], sweep.map(x[i]));
  }
}

// A run of one input with one other value at each place of a block, and a block that changes
// every sample: each output is map() of its input, bit for bit.
TEST(ScaleMap, MapsRunsInABlockLikeEachValue) {
  ops::ScaleMap scale{0, 100, 0.125, 16, 2};
  constexpr long N = 37;
  for (const double other : {0.5, -0.0, double(NAN)}) {
    for (long at = 0; at <= N; ++at) {  // at N: no other value
      SCOPED_TRACE(testing::Message() << "other " << other << " at " << at);
      double x[N], y[N];
      for (long i = 0; i < N; ++i) x[i] = i == at ? other : 42.5;
      scale.map_block(x, y, N);
      for (long i = 0; i < N; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::bit_cast<uint64_t>(y[i]), std::bit_cast<uint64_t>(scale.map(x[i])));
      }
    }
  }
  double x[N], y[N];
  for (long i = 0; i < N; ++i) x[i] = 0.37 * double(i);
  scale.map_block(x, y, N);
  for (long i = 0; i < N; ++i) EXPECT_EQ(y[i], scale.map(x[i])) << i;
}

}  // namespace

namespace {

// A block that begins with the last block's first input reuses its value; any other first
// input (also -0 after +0, or the same input under a changed map) is mapped afresh.
TEST(ScaleMap, MapsAFirstInputAgainOnlyWhenItOrTheMapChanged) {
  ops::ScaleMap scale{0, 100, -0.0, 16, 1};  // map(-0) is -0, map(+0) is +0
  struct Step {
    double x;
    double in_high;
  };
  const Step STEPS[] = {{0.0, 100},  {0.0, 100}, {-0.0, 100}, {-0.0, 100}, {0.0, 100},
                        {42.5, 100}, {42.5, 50}, {42.5, 50},  {NAN, 50},   {NAN, 50}};
  for (const Step& s : STEPS) {
    SCOPED_TRACE(testing::Message() << s.x << " over 0.." << s.in_high);
    scale.in_high = s.in_high;
    const double x[3] = {s.x, s.x, 7};
    double y[3];
    scale.map_block(x, y, 3);
    const ops::ScaleMap fresh{0, s.in_high, -0.0, 16, 1};
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(std::bit_cast<uint64_t>(y[i]), std::bit_cast<uint64_t>(fresh.map(x[i]))) << i;
  }
}

}  // namespace
