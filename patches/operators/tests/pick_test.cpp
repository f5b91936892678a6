/*
 * These tests check that ops::pick returns its second argument when the condition is true and its
 * third otherwise. They compare bit patterns, so signed zeros, infinities, NaN and the smallest
 * subnormal must come through unchanged.
 */
#include "operators/pick.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

// The chosen value comes through bit for bit: signed zeros, infinities and NaNs too.
TEST(Pick, ChoosesAByTheConditionBitForBit) {
  struct Case {
    double a, b;
  };
  constexpr double INF = std::numeric_limits<double>::infinity();
  const Case CASES[] = {{1.5, -2.25},
                        {-0.0, 0.0},
                        {INF, -INF},
                        {std::numeric_limits<double>::quiet_NaN(), 3},
                        {std::numeric_limits<double>::denorm_min(), -0.0}};
  for (const Case& c : CASES) {
    SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
    // The values are compared as bit patterns because == on doubles treats -0.0 and 0.0 as equal
    // and never treats NaN as equal to itself.
    EXPECT_EQ(std::bit_cast<uint64_t>(ops::pick(true, c.a, c.b)), std::bit_cast<uint64_t>(c.a));
    EXPECT_EQ(std::bit_cast<uint64_t>(ops::pick(false, c.a, c.b)), std::bit_cast<uint64_t>(c.b));
  }
}
