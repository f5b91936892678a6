#include "operators/delay_line.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

struct DelayLineTest : ::testing::Test {
  std::vector<double> storage;
  ops::DelayLine line;

  void SetUp() override {
    line = {};
    line.max_delay = ops::DelayLine::max_delay_for(1000, 100);  // 100 samples
    storage.assign(ops::DelayLine::ring_size_for(line.max_delay), 0.0);
    line.bind(storage.data(), static_cast<int64_t>(storage.size()));
    line.crossfade_length = 10;
  }
};

TEST_F(DelayLineTest, SizesTheRingToAPowerOfTwo) {
  struct Case {
    double rate;
    int64_t max_delay, frames;
  };
  constexpr Case CASES[] = {{44100, 4410, 8192}, {48000, 4800, 8192}, {10, 2, 2}};
  for (auto c : CASES) {
    SCOPED_TRACE(c.rate);
    const int64_t max = ops::DelayLine::max_delay_for(c.rate, 100);
    EXPECT_EQ(max, c.max_delay);
    EXPECT_EQ(ops::DelayLine::ring_size_for(max), c.frames);
  }
}

TEST_F(DelayLineTest, DelaysByTheTargetAndAtLeastOneSample) {
  struct Case {
    double target;
    int delay;
  };
  constexpr Case CASES[] = {{0, 1}, {1, 1}, {7, 7}, {100, 100}, {10000, 100}};
  for (auto c : CASES) {
    SCOPED_TRACE(c.target);
    SetUp();
    line.target = c.target;
    for (int i = 0; i < 300; ++i) {
      const double y = line.process(i + 1);
      ASSERT_EQ(y, i >= c.delay ? i + 1 - c.delay : 0) << i;
    }
  }
}

TEST_F(DelayLineTest, ReadsBetweenSamplesLinearly) {
  line.target = 2.25;
  double y = 0;
  for (int i = 0; i < 20; ++i) y = line.process(i);
  EXPECT_DOUBLE_EQ(y, 19 - 2.25);
}

TEST_F(DelayLineTest, ChangeReadsOldDelayOnceThenCrossfades) {
  line.target = 2;
  for (int i = 0; i < 50; ++i) line.process(i);
  line.target = 6;
  std::vector<double> out;
  for (int i = 50; i < 70; ++i) out.push_back(line.process(i));
  EXPECT_EQ(out[0], 48);  // old delay for one more sample
  for (int k = 1; k < 10; ++k) {
    const double f = (10.0 - k) / 10.0;
    EXPECT_NEAR(out[k], f * (50 + k - 2) + (1 - f) * (50 + k - 6), 1e-12) << k;
  }
  EXPECT_EQ(out[10], 54);
  EXPECT_EQ(out[19], 63);
}

TEST_F(DelayLineTest, ReplacedStorageIsNeverOverrun) {
  line.target = 100;
  for (int i = 0; i < 200; ++i) line.process(i);
  std::vector<double> small(37, 0.0);  // only 32 frames usable
  line.bind(small.data(), static_cast<int64_t>(small.size()));
  EXPECT_EQ(line.frames, 32);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(std::isfinite(line.process(i)));
  line.bind(nullptr, 0);
  EXPECT_EQ(line.process(1), 0);
}

TEST_F(DelayLineTest, NonFiniteInputIsStoredAsSilence) {
  line.target = 1.5;
  line.process(std::numeric_limits<double>::quiet_NaN());
  line.process(std::numeric_limits<double>::infinity());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(line.process(1))) << i;
}

// A block without a crossfade gives what process() gives sample by sample, bit for bit, and
// leaves the same state: delays moving, resting, short (under two samples, which the block
// loop reads in order), beyond the longest, NaN, signed zeros, across the ring's wrap; inputs
// now and then a signed zero, NaN or an infinity.
TEST(DelayLineBlock, MatchesSampleBySample) {
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::vector<double>> blocks = {
      {0, 0, 0, 1.5, 1.5},   {5, 5, 5, 5, 5, 5, 5},  {7.25, 8.5, 9.75, 11, 12.25, 13.5},
      {9, 9, NaN},           {13.5, 13.5, 20, 20},   {-0.0, 0.0, 0.0, -0.0},
      {3, NaN, NaN, 3, 3},   {40, 41, 29.5, 29.5},   {4, 4, -0.0},
      {2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2, 2},  {3, 3, 3, 3, 3, 3, 3},
      {7, 4, 4, 4, 4},
      {2.5, 0.5, 2.5, 2.5, 6, 6, 6, 6, 6}, {0.5, 0, NaN, 1, 1},  {1, -1, 0.25, 0.5},
      {0.5, 0.75, 30},        {0, -1, 5},             {-1, 0.5, 0.5},
      {1, 1, 1, 1},           {1, 1, 1, 1},           std::vector<double>(40, 1),
      {0.5, -1, 5},           {0, 0, -0.0, 7}};
  for (const int64_t crossfade : {0, 1}) {
    SCOPED_TRACE(crossfade);
    std::vector<double> block_ring(64), step_ring(64);
    ops::DelayLine block_line, step_line;
    for (auto [line, ring] : {std::pair{&block_line, &block_ring}, {&step_line, &step_ring}}) {
      line->max_delay = 30;
      line->crossfade_length = crossfade;
      line->bind(ring->data(), int64_t(ring->size()));
    }
    double x = 0.1;
    for (int round = 0; round < 12; ++round)
      for (const std::vector<double>& targets : blocks) {
        std::vector<double> input(targets.size()), block_out(targets.size());
        // Signs alternate, so that a read whose sum has a signed zero shows which slot it read.
        for (std::size_t i = 0; i < input.size(); ++i) {
          x += 0.37;
          input[i] = (i + round) % 7 == 0 ? -0.0 : i % 2 == 0 ? x : -x;
        }
        const double odd[] = {NaN, 0.0, -std::numeric_limits<double>::infinity()};
        if (input.size() > 2) input[round % 3] = odd[round % 3];
        block_line.process_block(input.data(), targets.data(), block_out.data(),
                                 long(targets.size()));
        for (std::size_t i = 0; i < targets.size(); ++i) {
          SCOPED_TRACE(testing::Message() << "round " << round << " sample " << i);
          step_line.target = targets[i];
          ASSERT_EQ(std::bit_cast<uint64_t>(step_line.process(input[i])),
                    std::bit_cast<uint64_t>(block_out[i]));
        }
        for (auto [a, b] : {std::pair{block_line.current, step_line.current},
                            {block_line.previous, step_line.previous},
                            {block_line.remaining, step_line.remaining},
                            {block_line.target, step_line.target}})
          ASSERT_EQ(std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(b)) << round;
        ASSERT_EQ(block_line.write, step_line.write);
        ASSERT_EQ(block_line.previous_write, step_line.previous_write);
      }
  }
}

}  // namespace
