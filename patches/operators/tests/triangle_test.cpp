/*
 * Checks triangle() at set phases and at phases wrapped from outside [0, 1), and that
 * triangle_wide() gives exactly its bits over zeros of either sign, tiny phases, huge phases on
 * both sides of 9e18, infinities, NaN, values next to 0.5 and 1, and 1000 random phases in [-40,
 * 40).
 */
#include "operators/triangle.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

TEST(Triangle, RisesToOneAtHalfAndWrapsAnyPhase) {
  struct Case {
    double phase, value;
  };
  // 1.25 wraps to 0.25 and -0.25 to 0.75, both giving 0.5; 1 and -1 wrap to 0.
  for (Case c : {Case{0, 0}, Case{0.25, 0.5}, Case{0.5, 1}, Case{0.75, 0.5}, Case{1, 0},
                 Case{1.25, 0.5}, Case{-0.25, 0.5}, Case{-1, 0}}) {
    SCOPED_TRACE(c.phase);
    EXPECT_EQ(ops::triangle(c.phase), c.value);
  }
}

TEST(Triangle, WideGivesTheSameBits) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // -1e-20 wraps to 1 - 1e-20, which rounds to 1 and so takes the p == 1 step back to 0; 9e18 is
  // where triangle() stops using its integer conversion, so phases on both sides of it are
  // included.
  std::vector<double> phases = {0.0,
                                -0.0,
                                0.5,
                                1.0,
                                -1e-20,
                                -1e-300,
                                1e-300,
                                9.0e18,
                                8.9e18,
                                1e19,
                                -1e19,
                                -9.0e18,
                                2.5,
                                -2.75,
                                inf,
                                -inf,
                                std::nan(""),
                                std::nextafter(1.0, 0.0),
                                std::nextafter(0.5, 1.0),
                                std::nextafter(-1.0, 0.0)};
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> spread(-40, 40);
  for (int k = 0; k < 1000; ++k) phases.push_back(spread(random));
  for (double phase : phases) {
    SCOPED_TRACE(phase);
    // Bits, not values, are compared, so a NaN and the sign of a zero must match too.
    EXPECT_EQ(std::bit_cast<uint64_t>(ops::triangle_wide(phase)),
              std::bit_cast<uint64_t>(ops::triangle(phase)));
  }
}

}  // namespace
