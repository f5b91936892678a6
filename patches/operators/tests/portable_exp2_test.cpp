#include "operators/portable_exp2.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Evenly spread arguments over [lo, hi), offset so they are not simple fractions.
template <class F>
void for_each_argument(double lo, double hi, int count, F&& f) {
  for (int i = 0; i < count; ++i) f(lo + (hi - lo) * ((i + 0.318309886) / count));
}

}  // namespace

TEST(PortableExp2, IsTheCLibrarysValueOrItsNeighbour) {
  struct Range {
    double lo, hi;
  };
  constexpr Range RANGES[] = {{-1, 1}, {0, 10}, {-40, 40}, {-1022, 1024}, {-1075, -1022}};
  for (auto range : RANGES) {
    SCOPED_TRACE(testing::Message() << "[" << range.lo << ", " << range.hi << ")");
    int off = 0;
    for_each_argument(range.lo, range.hi, 50000, [&](double x) {
      const double ours = ops::portable_exp2(x);
      const double theirs = std::exp2(x);
      if (ours != theirs) ++off;
      if (ours != theirs && ours != std::nextafter(theirs, ours)) ADD_FAILURE() << "x = " << x;
    });
    EXPECT_LT(off, 50000 / 20) << "one ulp off too often";
  }
}

TEST(PortableExp2, WholeNumbersGiveTheirPowerOfTwoExactly) {
  for (int k = -1074; k < 1024; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(ops::portable_exp2(k), std::ldexp(1.0, k));
  }
}

TEST(PortableExp2, EdgesOfTheRange) {
  constexpr double INF = std::numeric_limits<double>::infinity();
  struct Case {
    double x, expected;
  };
  // 2^1023.5 is the double nearest sqrt(2) times 2^1023; 2^-1074.5 rounds to the least
  // subnormal, 2^-1075 (exactly half of it) to even, that is 0.
  constexpr Case CASES[] = {{INF, INF},
                            {-INF, 0},
                            {1024, INF},
                            {5000, INF},
                            {-1075, 0},
                            {-1e9, 0},
                            {0, 1},
                            {-0.0, 1},
                            {-1074, 0x1p-1074},
                            {-1074.5, 0x1p-1074},
                            {1023.5, 0x1.6a09e667f3bcdp+1023}};
  for (auto c : CASES) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(ops::portable_exp2(c.x), c.expected);
  }
  EXPECT_TRUE(std::isnan(ops::portable_exp2(std::numeric_limits<double>::quiet_NaN())));
}

// The point of the function: the same bits wherever it runs (the aarch64 suite runs this under
// emulation). The sum was taken on x86-64; a fused multiply-add anywhere in the function, or a
// changed constant, moves it.
TEST(PortableExp2, GivesTheSameBitsOnEveryTarget) {
  uint64_t hash = 1469598103934665603u;
  for_each_argument(-60, 60, 100000, [&](double x) {
    hash = (hash ^ std::bit_cast<uint64_t>(ops::portable_exp2(x))) * 1099511628211u;
  });
  EXPECT_EQ(hash, 0xd74a1ba95bb2df5eu);
}
