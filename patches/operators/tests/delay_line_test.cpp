#include "operators/delay_line.hpp"
#include "operators/delay_line_block.hpp"
#include "operators/delay_pair_block.hpp"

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

// Blocks of delays: moving, resting, short (under two samples, which the block loop reads in
// order), beyond the longest (30), NaN, signed zeros.
std::vector<std::vector<double>> delay_blocks() {
  constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
  return {{0, 0, 0, 1.5, 1.5},
          {5, 5, 5, 5, 5, 5, 5},
          {7.25, 8.5, 9.75, 11, 12.25, 13.5},
          {9, 9, NaN},
          {13.5, 13.5, 20, 20},
          {-0.0, 0.0, 0.0, -0.0},
          {3, NaN, NaN, 3, 3},
          {40, 41, 29.5, 29.5},
          {4, 4, -0.0},
          {2, 2, 2, 2, 2, 2, 2},
          {2, 2, 2, 2, 2, 2, 2},
          {3, 3, 3, 3, 3, 3, 3},
          {7, 4, 4, 4, 4},
          {2.5, 0.5, 2.5, 2.5, 6, 6, 6, 6, 6},
          {0.5, 0, NaN, 1, 1},
          {1, -1, 0.25, 0.5},
          {0.5, 0.75, 30},
          {0, -1, 5},
          {-1, 0.5, 0.5},
          {1, 1, 1, 1},
          {1, 1, 1, 1},
          std::vector<double>(40, 1),
          {0.5, -1, 5},
          {0, 0, -0.0, 7}};
}

// Inputs of a block: signs alternate, so that a read whose sum has a signed zero shows which
// slot it read; now and then a signed zero, NaN or an infinity.
std::vector<double> block_input(std::size_t n, int round, double& x) {
  std::vector<double> input(n);
  for (std::size_t i = 0; i < n; ++i) {
    x += 0.37;
    input[i] = (i + round) % 7 == 0 ? -0.0 : i % 2 == 0 ? x : -x;
  }
  const double odd[] = {std::numeric_limits<double>::quiet_NaN(), 0.0,
                        -std::numeric_limits<double>::infinity()};
  if (n > 2) input[round % 3] = odd[round % 3];
  return input;
}

// The samples of a block line against a line stepped through process(), and then their states.
void expect_same_as_steps(const ops::DelayLine& block_line, ops::DelayLine& step_line,
                          const std::vector<double>& input, const std::vector<double>& targets,
                          const std::vector<double>& block_out) {
  for (std::size_t i = 0; i < targets.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "sample " << i);
    step_line.target = targets[i];
    ASSERT_EQ(std::bit_cast<uint64_t>(step_line.process(input[i])),
              std::bit_cast<uint64_t>(block_out[i]));
  }
  for (auto [a, b] : {std::pair{block_line.current, step_line.current},
                      {block_line.previous, step_line.previous},
                      {block_line.remaining, step_line.remaining},
                      {block_line.target, step_line.target}})
    ASSERT_EQ(std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(b));
  ASSERT_EQ(block_line.write, step_line.write);
  ASSERT_EQ(block_line.previous_write, step_line.previous_write);
}

// A line of max_delay 30 on a ring of 64.
struct RingLine {
  std::vector<double> ring = std::vector<double>(64);
  ops::DelayLine line;
  explicit RingLine(int64_t crossfade) {
    line.max_delay = 30;
    line.crossfade_length = crossfade;
    line.bind(ring.data(), int64_t(ring.size()));
  }
};

// A block without a crossfade gives what process() gives sample by sample, bit for bit, and
// leaves the same state, for the delay_blocks() across the ring's wrap.
TEST(DelayLineBlock, MatchesSampleBySample) {
  for (const int64_t crossfade : {0, 1}) {
    SCOPED_TRACE(crossfade);
    RingLine block(crossfade), step(crossfade);
    double x = 0.1;
    for (int round = 0; round < 12; ++round)
      for (const std::vector<double>& targets : delay_blocks()) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const std::vector<double> input = block_input(targets.size(), round, x);
        std::vector<double> block_out(targets.size());
        ops::delay_line_block(block.line, input.data(), targets.data(), block_out.data(),
                              targets.size());
        expect_same_as_steps(block.line, step.line, input, targets, block_out);
      }
  }
}

// Two lines through delay_line_pair_block() give what each gives sample by sample: in step (the
// places of their reads found once for both, but while a crossfade runs), or a sample apart
// (each on its own).
TEST(DelayLineBlock, PairMatchesSampleBySample) {
  for (const int64_t crossfade : {0, 1, 4})
    for (const bool in_step : {true, false}) {
      SCOPED_TRACE(crossfade);
      SCOPED_TRACE(in_step);
      RingLine a(crossfade), b(crossfade), step_a(crossfade), step_b(crossfade);
      if (!in_step) {
        const double one = 0.5, delay = 3;
        double out = 0;
        ops::delay_line_block(b.line, &one, &delay, &out, 1);
        step_b.line.target = delay;
        step_b.line.process(one);
      }
      double x = 0.1, other = 5.3;
      for (int round = 0; round < 12; ++round)
        for (const std::vector<double>& targets : delay_blocks()) {
          SCOPED_TRACE(testing::Message() << "round " << round);
          const std::size_t n = targets.size();
          const std::vector<double> xa = block_input(n, round, x),
                                    xb = block_input(n, round + 1, other);
          std::vector<double> ya(n), yb(n);
          ops::delay_line_pair_block(a.line, b.line, xa.data(), xb.data(), targets.data(),
                                     ya.data(), yb.data(), n);
          expect_same_as_steps(a.line, step_a.line, xa, targets, ya);
          expect_same_as_steps(b.line, step_b.line, xb, targets, yb);
        }
    }
}

}  // namespace
