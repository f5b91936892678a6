#include "operators/scope_monitor.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

TEST(ScopeMonitor, ReportsSignedPeaksOfEvery128Samples) {
  ops::ScopeMonitor scope;
  scope.prepare();
  std::vector<double> first(128 * 128), second(first.size(), 0.0);
  for (size_t i = 0; i < first.size(); ++i) first[i] = (i % 128 == 5) ? -double(i / 128) : 0.5;
  int reports = 0;
  std::vector<double> last;
  for (size_t at = 0; at < first.size(); at += 64) {
    scope.process(first.data() + at, second.data() + at, 64, [&](auto values) {
      ++reports;
      last.assign(values.begin(), values.end());
    });
  }
  ASSERT_EQ(reports, 1);
  ASSERT_EQ(last.size(), 128u);
  EXPECT_EQ(last[0], 0.5);
  EXPECT_EQ(last[1], -1);
  EXPECT_EQ(last[2], -2);
  EXPECT_EQ(last[127], -127);
}

TEST(ScopeMonitor, WaitsTwoIntervalsBeforePreparation) {
  ops::ScopeMonitor scope;
  std::vector<double> x(255, 1.0);
  scope.process(x.data(), x.data(), 255, [](auto) {});
  EXPECT_EQ(scope.count, 0u);
  scope.process(x.data(), x.data(), 1, [](auto) {});
  EXPECT_EQ(scope.count, 1u);
}

// Each reported value against a sample-by-sample peak search (the first sample of the largest
// magnitude gives the sign; NaN never counts), bit for bit, for runs of every length up to
// past two intervals: ties of opposite signs, NaNs, zeros and infinities among the samples.
TEST(ScopeMonitor, PeaksMatchASampleBySampleSearch) {
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double INF = std::numeric_limits<double>::infinity();
  const double specials[] = {NaN, 0.0, -0.0, 0.75, -0.75, INF, -INF};
  std::mt19937 random(17);
  std::vector<double> x(40000);
  for (double& v : x) {
    const unsigned pick = random() % 16;
    v = pick < 7 ? specials[pick] : std::ldexp(double(random() % 2000) - 1000.0, -10);
  }
  ops::ScopeMonitor scope;
  scope.interval = 37;
  scope.prepare();
  std::vector<double> reported;
  const auto keep = [&](auto values) { reported.insert(reported.end(), values.begin(), values.end()); };
  for (long at = 0, run = 1; at + run <= long(x.size()); at += run, run = run % 90 + 1)
    scope.process(x.data() + at, nullptr, run, keep);

  std::vector<double> expected;
  double peak = 0, sign = 1;
  for (std::size_t i = 0; i < reported.size() * 37; ++i) {
    if (std::fabs(x[i]) > peak) {
      peak = std::fabs(x[i]);
      sign = x[i] < 0 ? -1.0 : 1.0;
    }
    if (i % 37 == 36) {
      expected.push_back(sign * peak);
      peak = 0;
    }
  }
  ASSERT_GE(reported.size(), 128u * 8);
  ASSERT_EQ(reported.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(std::bit_cast<uint64_t>(reported[k]), std::bit_cast<uint64_t>(expected[k]));
  }
}

}  // namespace
