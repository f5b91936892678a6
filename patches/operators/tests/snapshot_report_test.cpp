/*
 * Checks the snapshot report over blocks of a ramp whose value is its own sample position, so each
 * reported value is where a report fell: every 16 ms from the first sample, whatever the block
 * size, and nothing for an empty block or a zero interval.
 */
#include "operators/snapshot_report.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Sample positions (on the counted scale) of the reports over blocks of n.
std::vector<int64_t> due_samples(double sample_rate, int64_t n, int blocks) {
  ops::SnapshotReport report;
  std::vector<double> ramp(n);
  std::vector<int64_t> due;
  for (int b = 0; b < blocks; ++b) {
    for (int64_t i = 0; i < n; ++i) ramp[i] = double(b * n + i);
    report.run(ramp.data(), n, sample_rate, [&](double v) { due.push_back(int64_t(v)); });
  }
  return due;
}

}  // namespace

TEST(SnapshotReport, ReportsEvery16MsFromTheFirstSample) {
  // 16 ms at 48000 is 768 samples; 25 blocks of 128 cover 3200 samples, giving reports at 0
  // through 3072.
  EXPECT_EQ(due_samples(48000, 128, 25), (std::vector<int64_t>{0, 768, 1536, 2304, 3072}));
  // At 44100, 16 ms is 705.6 samples; each report falls on the first sample at or past a multiple:
  // 706, 1412, 2117, 2823.
  EXPECT_EQ(due_samples(44100, 64, 50), (std::vector<int64_t>{0, 706, 1412, 2117, 2823}));
  // Blocks of 7 give the same positions, so reports do not depend on where block edges fall.
  EXPECT_EQ(due_samples(44100, 7, 410), (std::vector<int64_t>{0, 706, 1412, 2117, 2823}));
  // A rate of 0 gives a step of 0, and every sample is reported.
  EXPECT_EQ(due_samples(0, 4, 1), (std::vector<int64_t>{0, 1, 2, 3}));  // a step of 0
}

TEST(SnapshotReport, LongBlockReportsSeveralTimes) {
  EXPECT_EQ(due_samples(44100, 1024, 1), (std::vector<int64_t>{0, 706}));
}

TEST(SnapshotReport, EmptyBlockAndZeroIntervalReportNothing) {
  ops::SnapshotReport report;
  int calls = 0;
  const double v = 1;
  report.run(&v, 0, 48000, [&](double) { ++calls; });
  report.interval_ms = 0;
  report.run(&v, 1, 48000, [&](double) { ++calls; });
  EXPECT_EQ(calls, 0);
  // counted stays 0: neither the empty block nor the zero interval advances it.
  EXPECT_EQ(report.counted, 0);
}
