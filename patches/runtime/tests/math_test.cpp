// Rounding halves away from zero and saturating conversions.
#include "runtime/math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

TEST(VornFround, RoundsHalvesAwayFromZero) {
  struct Case {
    double x, expected;
  };
  // Halves move away from zero (2.5 to 3, -2.5 to -3, -0.5 to -1), 2.4999 stays at 2, and 1e300,
  // already whole, comes back unchanged.
  constexpr Case CASES[] = {{2.5, 3}, {-2.5, -3}, {2.4999, 2}, {-0.5, -1}, {0, 0},
                            {0.5, 1}, {1.2, 1},   {-1.7, -2},  {-2.4, -2}, {1e300, 1e300}};
  for (auto c : CASES) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(VORN_Math::vorn_fround(c.x), c.expected);
  }
  // A NaN comes back as a NaN, checked with isnan because a NaN never compares equal.
  EXPECT_TRUE(std::isnan(VORN_Math::vorn_fround(std::nan(""))));
}

TEST(VornSaturate, TruncatesAndSaturates) {
  using L = std::numeric_limits<std::int32_t>;
  // Fractions are cut toward zero: 2.9 becomes 2 and -2.9 becomes -2.
  EXPECT_EQ(VORN_Math::vorn_saturate<std::int32_t>(2.9), 2);
  EXPECT_EQ(VORN_Math::vorn_saturate<std::int32_t>(-2.9), -2);
  // Values beyond the type's range clamp to its limits.
  EXPECT_EQ(VORN_Math::vorn_saturate<std::int32_t>(1e12), L::max());
  EXPECT_EQ(VORN_Math::vorn_saturate<std::int32_t>(-1e12), L::min());
  // A NaN becomes 0 rather than any limit.
  EXPECT_EQ(VORN_Math::vorn_saturate<std::int32_t>(std::nan("")), 0);
  // An unsigned byte takes -4 as 0 and 300 as 255.
  EXPECT_EQ(VORN_Math::vorn_saturate<std::uint8_t>(-4), 0);
  EXPECT_EQ(VORN_Math::vorn_saturate<std::uint8_t>(300), 255);
  // An infinity saturates to the type's maximum.
  EXPECT_EQ(VORN_Math::vorn_saturate<std::int64_t>(INFINITY),
            std::numeric_limits<std::int64_t>::max());
}

}  // namespace
