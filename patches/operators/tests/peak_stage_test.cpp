/*
 * The input goes to PeakStage::process in blocks of up to 64 samples. The peak magnitude of each
 * period is collected through the callback. prepare sets the period length in samples from the
 * rate and period_ms. The cases expect the product truncated: 44100 Hz at 5 ms gives 220.5, which
 * becomes 220. A negative sample counts by its magnitude, and a period of zeros reports 0.
 */
#include "operators/peak_stage.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PeakStage, ReportsThePeakOfEachPeriod) {
  struct Case {
    double rate, period_ms;
    long interval;
  };
  constexpr Case CASES[] = {{44100, 10, 441}, {44100, 5, 220}, {48000, 10, 480}, {48000, 5, 240}};
  for (auto c : CASES) {
    SCOPED_TRACE(c.rate + c.period_ms);
    ops::PeakStage stage;
    stage.period_ms = c.period_ms;
    stage.prepare(c.rate);
    std::vector<double> x(c.interval * 3, 0.0);
    x[3] = -0.7;
    x[c.interval + 9] = 0.2;
    std::vector<std::pair<long, double>> fired;
    long at = 0;
    for (long start = 0; start < long(x.size()); start += 64) {
      const long n = std::min<long>(64, long(x.size()) - start);
      stage.process(x.data() + start, n, [&](double peak) { fired.push_back({at, peak}); });
      at += n;
    }
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0].second, 0.7);
    EXPECT_EQ(fired[1].second, 0.2);
    EXPECT_EQ(fired[2].second, 0);
    // The callback fires while processing the block that holds the period's last sample, so the
    // position recorded is that block's start. For example, for 441, sample 440 lies in the block
    // starting at 384.
    EXPECT_EQ(fired[0].first, (c.interval - 1) / 64 * 64);  // in the block of its last sample
  }
}

TEST(PeakStage, LongBlockReportsSeveralPeriods) {
  ops::PeakStage stage;
  stage.period_ms = 10;
  stage.prepare(44100);
  std::vector<double> x(1024, 0.1);
  x[500] = 0.9;
  std::vector<double> peaks;
  // One 1024-sample block holds two whole 441-sample periods (882 samples). Sample 500 falls in
  // the second period, and the partial third period reports nothing.
  stage.process(x.data(), 1024, [&](double p) { peaks.push_back(p); });
  EXPECT_EQ(peaks, (std::vector<double>{0.1, 0.9}));
}

}  // namespace
