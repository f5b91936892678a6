// Output levels of the short render report.
#include "host/summary.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(MeasureLevel, GivesPeakAndRmsOfTheFiniteSamples) {
  constexpr double INF = std::numeric_limits<double>::infinity();
  const double nan = std::nan("");
  struct Case {
    std::vector<double> samples;
    double peak_dbfs, rms_dbfs;
    std::size_t non_finite;
  };
  // Peak is 20*log10 of the largest magnitude, and rms is 10*log10 of the mean square. For 0.5, 0,
  // -0.5, 0, the mean square is 0.125, giving about -9.03 dBFS. NaN and infinity are counted and
  // left out of the mean: 0.5, nan, inf, -0.5 averages two samples of 0.25. All-zero,
  // all-non-finite and empty inputs give -inf.
  const Case cases[] = {
      {{1, -1, 1, -1}, 0, 0, 0},
      {{0.5, 0, -0.5, 0}, 20 * std::log10(0.5), 10 * std::log10(0.125), 0},
      {{0.5, nan, INF, -0.5}, 20 * std::log10(0.5), 20 * std::log10(0.5), 2},
      {{0, 0}, -INF, -INF, 0},
      {{nan}, -INF, -INF, 1},
      {{}, -INF, -INF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.samples));
    const vornhost::ChannelLevel level = vornhost::measure_level(c.samples);
    EXPECT_DOUBLE_EQ(level.peak_dbfs, c.peak_dbfs);
    EXPECT_DOUBLE_EQ(level.rms_dbfs, c.rms_dbfs);
    EXPECT_EQ(level.non_finite, c.non_finite);
  }
}

}  // namespace
