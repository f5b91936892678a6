#include "operators/cosine_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<double> cosine_table(size_t n) {
  std::vector<double> t(n);
  for (size_t i = 0; i < n; ++i) t[i] = std::cos(2 * M_PI * double(i) / double(n));
  return t;
}

TEST(CosineTable, FollowsTheCosineWithinTableResolution) {
  const auto table = cosine_table(16384);
  ops::CosineTable osc;
  osc.bind(table.data(), 16384);
  for (double p = 0; p <= 1; p += 0.0001234) {
    ASSERT_NEAR(osc.read(p), std::cos(2 * M_PI * p), 1e-7) << p;
  }
  EXPECT_EQ(osc.read(0), 1);
  EXPECT_EQ(osc.read(1), 1);  // 2^32 wraps to index 0
  EXPECT_EQ(osc.read(0.5), -1);
}

TEST(CosineTable, ReadsAShortTableOverItsOwnLengthAndNoTableAsZero) {
  const auto table = cosine_table(100);
  ops::CosineTable osc;
  osc.bind(table.data(), 100);
  EXPECT_EQ(osc.read(0), 1);
  EXPECT_EQ(osc.read(0.25), table[25]);
  EXPECT_NEAR(osc.read(0.995), (table[99] + table[0]) / 2, 1e-9);  // wraps to the start
  osc.bind(nullptr, 100);
  EXPECT_EQ(osc.read(0.3), 0);
  osc.bind(table.data(), 0);
  EXPECT_EQ(osc.read(0.3), 0);
}

TEST(CosineTable, WrapsNegativeAndHugePhases) {
  const auto table = cosine_table(16384);
  ops::CosineTable osc;
  osc.bind(table.data(), 16384);
  EXPECT_EQ(osc.read(-0.25), osc.read(0.75));
  EXPECT_TRUE(std::isfinite(osc.read(1e300)));
  EXPECT_TRUE(std::isfinite(osc.read(NAN)));
}

}  // namespace
