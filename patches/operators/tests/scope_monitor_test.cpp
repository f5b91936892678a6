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
  const auto keep = [&](auto values) {
    reported.insert(reported.end(), values.begin(), values.end());
  };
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

// Scopes at different intervals and countdowns watching one buffer through a SharedPeaks, which
// is cleared as the buffer takes each block's samples, report bit for bit what each scope finds
// on its own: runs of other lengths and stale blocks never lend their peaks.
TEST(SharedPeaks, ScopesReportWhatTheyFindAlone) {
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  const double specials[] = {NaN, 0.0, -0.0, 0.5, -0.5};
  std::mt19937 random(5);
  constexpr std::size_t SCOPES = 4;
  const int intervals[SCOPES] = {256, 256, 96, 40};
  const int countdowns[SCOPES] = {256, 200, 96, 40};
  ops::ScopeMonitor alone[SCOPES], shared[SCOPES];
  for (std::size_t k = 0; k < SCOPES; ++k) {
    for (ops::ScopeMonitor* scope : {&alone[k], &shared[k]}) {
      scope->interval = intervals[k];
      scope->prepare();
      scope->countdown = countdowns[k];
    }
  }
  std::vector<double> reportedAlone[SCOPES], reportedShared[SCOPES];
  ops::SharedPeaks peaks;
  std::vector<double> block(128);
  for (int b = 0; b < 1200; ++b) {
    const long n = b % 3 == 0 ? 128 : 64 + b % 50;
    for (long i = 0; i < n; ++i) {
      const unsigned pick = random() % 12;
      block[i] = pick < 5 ? specials[pick] : std::ldexp(double(random() % 2000) - 1000.0, -10);
    }
    peaks.clear();
    for (std::size_t k = 0; k < SCOPES; ++k) {
      auto keep = [](std::vector<double>& to) {
        return [&to](auto values) { to.insert(to.end(), values.begin(), values.end()); };
      };
      alone[k].process(block.data(), nullptr, n, keep(reportedAlone[k]));
      shared[k].process(block.data(), nullptr, n, keep(reportedShared[k]), peaks);
    }
  }
  for (std::size_t k = 0; k < SCOPES; ++k) {
    SCOPED_TRACE(k);
    ASSERT_GE(reportedAlone[k].size(), 128u);
    ASSERT_EQ(reportedShared[k].size(), reportedAlone[k].size());
    for (std::size_t i = 0; i < reportedAlone[k].size(); ++i)
      ASSERT_EQ(std::bit_cast<uint64_t>(reportedShared[k][i]),
                std::bit_cast<uint64_t>(reportedAlone[k][i]))
          << i;
  }
}

}  // namespace
