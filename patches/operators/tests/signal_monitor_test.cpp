#include "operators/signal_monitor.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SignalMonitor, ReportsAChangeAtMostOncePerInterval) {
  ops::SignalMonitor m;
  m.prepare(48000);
  EXPECT_EQ(m.interval, 4800);
  int reports = 0;
  // 128-sample blocks, the value changing every block: one report per 100 ms.
  for (int block = 0; block < 76; ++block) reports += m.watch(block + 1.0, 128);
  EXPECT_EQ(reports, 2);  // 4800 samples = 37.5 blocks: in blocks 37 and 75
}

TEST(SignalMonitor, ASteadyValueIsReportedOnceAndANanAlways) {
  ops::SignalMonitor m;
  m.prepare(48000);
  int reports = 0;
  for (int block = 0; block < 200; ++block) reports += m.watch(0.7, 128);
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(m.watch(0.8, 128));  // the countdown has long run out: reported at once
  for (int block = 0; block < 40; ++block) m.watch(NAN, 128);
  EXPECT_TRUE(std::isnan(m.last));
}

TEST(SignalMonitor, ModeTakesOneAndTwoOnly) {
  ops::SignalMonitor m;
  m.set_mode(2);
  EXPECT_EQ(m.mode, 1);
  m.set_mode(3);
  EXPECT_EQ(m.mode, 1);
  m.set_mode(1);
  EXPECT_EQ(m.mode, 0);
}

}  // namespace
