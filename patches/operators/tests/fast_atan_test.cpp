/*
 * Holds ops::fast_atan to a relative error bound against std::atan at every binary exponent, with
 * random samples and dense samples near the fold edges. It also checks special values, oddness and
 * monotonicity, and checks that fast_atan_within_one gives identical results on [-1, 1].
 */
#include "operators/fast_atan.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "relative_error.hpp"

namespace {

using opstest::relative_error;

// The documented bound of the relative error against the C library.
constexpr double ATAN_BOUND = 1e-11;

TEST(FastAtan, StaysWithinItsBoundOfTheCLibraryAtEveryMagnitude) {
  // Random significands at every binary exponent of the normal range and some subnormals,
  // both signs, and the edges of the argument folds.
  std::mt19937_64 random(23);
  double worst = 0, worst_x = 0;
  auto check = [&](double x) {
    const double e = relative_error(ops::fast_atan(x), std::atan(x));
    if (e > worst) worst = e, worst_x = x;
  };
  for (int exponent = -1074; exponent <= 1023; ++exponent)
    for (int i = 0; i < 400; ++i) {
      // random() >> 11 keeps 53 bits, and scaling by 2^-53 gives a fraction in [0, 1), so
      // significand lies in [1, 2). ldexp then places it at the exponent, rounding it where the
      // result is subnormal.
      const double significand = 1 + double(random() >> 11) * 0x1p-53;
      const double x = std::ldexp(significand, exponent);
      check(x);
      check(-x);
    }
  for (double edge : {1.0, 0.2679491924311227, 0.5773502691896257, 3.7320508075688772})
    for (double x = edge; x < edge * (1 + 1e-13); x = std::nextafter(x, 2 * edge)) {
      check(x);
      check(-x);
    }
  EXPECT_LE(worst, ATAN_BOUND) << "at x = " << worst_x;
}

TEST(FastAtan, TakesTheLibrarysValuesAtTheEdgesOfTheDomain) {
  constexpr double INF = std::numeric_limits<double>::infinity();
  EXPECT_EQ(ops::fast_atan(INF), std::atan(INF));
  EXPECT_EQ(ops::fast_atan(-INF), std::atan(-INF));
  // Compares against a different huge argument, relying on std::atan rounding both to the same
  // value.
  EXPECT_EQ(ops::fast_atan(std::numeric_limits<double>::max()), std::atan(1e308 * 1.7));
  EXPECT_TRUE(std::isnan(ops::fast_atan(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_EQ(ops::fast_atan(0.0), 0.0);
  EXPECT_TRUE(std::signbit(ops::fast_atan(-0.0)));
  EXPECT_EQ(ops::fast_atan(1e-300), 1e-300);  // tiny arguments are their own arctangent
  EXPECT_EQ(ops::fast_atan(-4.9e-324), -4.9e-324);
}

TEST(FastAtan, IsOddAndMonotonicAcrossTheFolds) {
  double previous = -2;
  for (double x = -5; x <= 5; x += 1.0 / 1024) {
    const double y = ops::fast_atan(x);
    // y must equal -fast_atan(-x) exactly and never fall below the previous value, on a 1/1024
    // grid across -5 to 5.
    EXPECT_EQ(y, -ops::fast_atan(-x)) << x;
    EXPECT_GE(y, previous) << x;
    previous = y;
  }
}

TEST(FastAtan, WithinOneGivesTheSameBits) {
  const double edges[] = {0.0, -0.0, 4.9e-324, 1e-300, 0.2679491924311227, 0.5, 0.99, 1.0};
  for (double e : edges)
    for (double x : {e, -e, std::nextafter(e, 0.0), -std::nextafter(e, 0.0)}) {
      SCOPED_TRACE(x);
      const double same = ops::fast_atan_within_one(x), full = ops::fast_atan(x);
      EXPECT_EQ(same, full);
      EXPECT_EQ(std::signbit(same), std::signbit(full));
    }
  for (double x = -1; x <= 1; x += 1.0 / 4096)
    EXPECT_EQ(ops::fast_atan_within_one(x), ops::fast_atan(x)) << x;
}

}  // namespace
