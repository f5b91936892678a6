#include "operators/scope_monitor.hpp"

#include <gtest/gtest.h>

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

}  // namespace
