/*
 * Checks ops::AverageAbsolute, a running mean of absolute values. It covers the mean over the
 * samples seen until the window fills and the slide over the last 24000 samples after that. It
 * also covers the reset flag and rebinding to smaller storage or to none.
 */
#include "operators/average_absolute.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct AverageAbsoluteTest : ::testing::Test {
  std::vector<double> storage = std::vector<double>(48001, 0.0);
  ops::AverageAbsolute average;

  void SetUp() override {
    average.sample_rate = 48000;
    average.window = 48000;
    average.bind(storage.data(), static_cast<int64_t>(storage.size()));
  }
};

TEST_F(AverageAbsoluteTest, AveragesWhatItHasSeenUntilTheWindowIsFull) {
  // |-4| is 4; then (4 + 2) / 2 is 3.
  EXPECT_EQ(average.process(-4), 4);
  EXPECT_EQ(average.process(2), 3);
  // process() has lowered the window set in SetUp from 48000 to 24000.
  EXPECT_EQ(average.window, 24000);
}

TEST_F(AverageAbsoluteTest, SlidesOverTheLast24000Samples) {
  double mean = 0;
  for (int i = 0; i < 24000; ++i) mean = average.process(1);
  EXPECT_EQ(mean, 1);
  for (int i = 0; i < 12000; ++i) mean = average.process(3);
  // Half of the window now holds ones and half threes, so the mean is 2.
  EXPECT_DOUBLE_EQ(mean, 2);
  for (int i = 0; i < 12000; ++i) mean = average.process(3);
  EXPECT_DOUBLE_EQ(mean, 3);
}

TEST_F(AverageAbsoluteTest, ResetRestartsTheMean) {
  for (int i = 0; i < 100; ++i) average.process(10);
  average.reset = true;
  EXPECT_EQ(average.process(1), 1);
}

TEST_F(AverageAbsoluteTest, ReplacedStorageIsNeverOverrun) {
  for (int i = 0; i < 30000; ++i) average.process(1);
  std::vector<double> small(100, 0.0);
  // After rebinding to 100 frames, the mean of 1000 twos is exactly 2, so none of the earlier ones
  // remain in it.
  average.bind(small.data(), 100);
  double mean = 0;
  for (int i = 0; i < 1000; ++i) mean = average.process(2);
  EXPECT_DOUBLE_EQ(mean, 2);
  // With no storage bound, process() returns 0.
  average.bind(nullptr, 0);
  EXPECT_EQ(average.process(5), 0);
}

}  // namespace
