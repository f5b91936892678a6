/*
 * Holds ops::fast_sincos to a relative error bound against std::sin and std::cos below 2^19 in
 * magnitude, including next to multiples of pi/2. Larger arguments must give the library's exact
 * values, and infinities and NaN must give NaN. The sign of zero and tiny arguments must come
 * through exactly.
 */
#include "operators/fast_sincos.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "relative_error.hpp"

namespace {

using opstest::relative_error;

// The documented bound of the relative error against the C library.
constexpr double SIN_COS_BOUND = 1e-12;

// Tracks the largest error seen and the argument that produced it, for the failure message.
struct Worst {
  double error = 0, x = 0;
  void take(double e, double at) {
    if (e > error) error = e, x = at;
  }
};

TEST(FastSinCos, StaysWithinItsBoundOfTheCLibraryWhereItComputes) {
  std::mt19937_64 random(24);
  Worst sine, cosine;
  auto check = [&](double x) {
    const ops::SinCos ours = ops::fast_sincos(x);
    sine.take(relative_error(ours.sin, std::sin(x)), x);
    cosine.take(relative_error(ours.cos, std::cos(x)), x);
  };
  // Random significands at every binary exponent up to 2^19, both signs.
  for (int exponent = -1074; exponent < 19; ++exponent)
    for (int i = 0; i < 2000; ++i) {
      const double x = std::ldexp(1 + double(random() >> 11) * 0x1p-53, exponent);
      check(x);
      check(-x);
    }
  // The doubles nearest the zeros of both, where the reduction by pi/2 must hold up, and their
  // neighbours.
  for (int k = 1; k < 300000; k += k < 2000 ? 1 : 97) {
    double x = k * (std::numbers::pi / 2);
    // Checks the rounded multiple itself and the next two doubles above it.
    for (int step = 0; step < 3; ++step, x = std::nextafter(x, 1e9)) {
      check(x);
      check(-x);
    }
  }
  EXPECT_LE(sine.error, SIN_COS_BOUND) << "sin at x = " << sine.x;
  EXPECT_LE(cosine.error, SIN_COS_BOUND) << "cos at x = " << cosine.x;
}

TEST(FastSinCos, LeavesLargeArgumentsToTheLibraryAndNonFiniteOnesNaN) {
  for (double x : {524288.0, -524288.0, 1e6, -3e9, 1e300}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(ops::fast_sincos(x).sin, std::sin(x));
    EXPECT_EQ(ops::fast_sincos(x).cos, std::cos(x));
  }
  constexpr double INF = std::numeric_limits<double>::infinity();
  for (double x : {INF, -INF, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(std::isnan(ops::fast_sincos(x).sin));
    EXPECT_TRUE(std::isnan(ops::fast_sincos(x).cos));
  }
}

TEST(FastSinCos, KeepsTheSignOfZeroAndTheExactValuesAtZero) {
  EXPECT_EQ(ops::fast_sincos(0.0).sin, 0.0);
  EXPECT_FALSE(std::signbit(ops::fast_sincos(0.0).sin));
  EXPECT_TRUE(std::signbit(ops::fast_sincos(-0.0).sin));
  EXPECT_EQ(ops::fast_sincos(0.0).cos, 1.0);
  EXPECT_EQ(ops::fast_sincos(1e-200).sin, 1e-200);
  EXPECT_EQ(ops::fast_sincos(1e-200).cos, 1.0);
}

}  // namespace
