// Two delay lines on one array of delays (delay_pair_block) give what each gives alone, bit for
// bit: sweeping delays whose read positions repeat or skip slots, steady and one-sample delays,
// delays near the write position, NaN, -1 and far targets, non-finite input; lines that differ
// (written apart, other rings), an output over the other line's input, and reads passing the
// end of the ring.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "operator_blocks.hpp"
#include "same_bits.hpp"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr int64_t LONGEST = 3000;

// The delay of sample i of block b, in samples.
double delay_at(int b, std::size_t i) {
  const double t = double(i);
  switch (b % 7) {
    case 0:
      return 200.3 + 0.5 * t + 0.37 * b;  // reads advance half a slot a sample
    case 1:
      return 2500.1 - 0.498 * t;  // and one and a half
    case 2:
      return 700.25;  // steady
    case 3:
      return 0;  // one sample back
    case 4:
      return i % 9 == 2 ? NaN : i % 9 == 5 ? -1 : i % 9 == 7 ? 5e6 : 40 + t;
    case 5:
      return 3 - 0.02 * t;  // down through 2 and 1 within the block
    default:
      return 1500 + 300 * std::sin(0.05 * t);
  }
}

// The pair's lines and rings (storage 0 and 1) as those of the lines run alone (2 and 3).
void expect_lines_alike(const ops::DelayLine (&pair)[2], const ops::DelayLine (&alone)[2],
                        const std::vector<double> (&storage)[4]) {
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(pair[k].write, alone[k].write);
    EXPECT_EQ(pair[k].previous_write, alone[k].previous_write);
    EXPECT_TRUE(same_bits(pair[k].target, alone[k].target));
    EXPECT_TRUE(same_bits(pair[k].current, alone[k].current));
    EXPECT_TRUE(same_bits(pair[k].previous, alone[k].previous));
    EXPECT_TRUE(same_bits(pair[k].remaining, alone[k].remaining));
    EXPECT_EQ(storage[k], storage[k + 2]);
  }
}

enum class Case { Twins, WrittenApart, OtherRings, OutputOverInput, NearRingEnd };

TEST(DelayPairLoops, MatchEachLineAlone) {
  for (Case c : {Case::Twins, Case::WrittenApart, Case::OtherRings, Case::OutputOverInput,
                 Case::NearRingEnd}) {
    SCOPED_TRACE(int(c));
    ops::DelayLine pair[2], alone[2];
    std::vector<double> storage[4];
    for (int k = 0; k < 4; ++k) {
      ops::DelayLine& line = k < 2 ? pair[k] : alone[k - 2];
      const bool second = k % 2 == 1;
      storage[k].assign(c == Case::OtherRings && second ? 8192 : 4096, 0.0);
      line.max_delay = LONGEST;
      line.bind(storage[k].data(), int64_t(storage[k].size()));
      line.clear();
      line.crossfade_length = 0;
    }
    if (c == Case::WrittenApart) {
      pair[1].process(0.25);
      alone[1].process(0.25);
    }
    // Writes, then reads, that pass the end of the ring within the blocks.
    if (c == Case::NearRingEnd)
      for (ops::DelayLine* line : {&pair[0], &pair[1], &alone[0], &alone[1]})
        for (int i = 0; i < 2511; ++i) line->process(std::sin(0.01 * i));
    std::mt19937 random(3);
    std::uniform_real_distribution<double> noise(-1, 1);
    int b = 0;
    for (std::size_t n :
         {1u, 7u, 128u, 300u, 64u, 129u, 128u, 33u, 128u, 256u, 128u, 128u, 200u, 128u, 128u}) {
      SCOPED_TRACE(testing::Message() << "block " << b << " of " << n);
      // The second line's input x1 lies SHIFT samples into a buffer whose start the first line's
      // output may take.
      constexpr std::size_t SHIFT = 64;
      std::vector<double> x0(n), buffer(n + SHIFT), d(n), out0(n), out1(n);
      double* x1 = buffer.data() + SHIFT;
      for (std::size_t i = 0; i < n; ++i) {
        x0[i] = noise(random);
        x1[i] = noise(random);
        d[i] = delay_at(b, i);
      }
      if (b == 3) x0[5] = NaN, x1[6] = INF, x0[10] = -1e308, x1[11] = 1e308;
      // Huge samples of both signs where the delays reach 1: a read of the slot written in its
      // own frame (weight 0) would give NaN.
      if (b % 7 == 5)
        for (std::size_t i = 90; i < n; ++i) x0[i] = x1[i] = i % 2 ? 1e308 : -1e308;
      std::vector<double> want0(n), want1(n);
      for (std::size_t i = 0; i < n; ++i) {
        alone[0].target = d[i];
        want0[i] = alone[0].process(x0[i]);
      }
      // The second line reads its input after the first has written its output.
      std::vector<double> secondIn(x1, x1 + n);
      if (c == Case::OutputOverInput)
        for (std::size_t i = 0; i + SHIFT < n; ++i) secondIn[i] = want0[i + SHIFT];
      for (std::size_t i = 0; i < n; ++i) {
        alone[1].target = d[i];
        want1[i] = alone[1].process(secondIn[i]);
      }
      double* firstOut = c == Case::OutputOverInput ? buffer.data() : out0.data();
      VORN::reverb::delay_pair_block(pair[0], pair[1], x0.data(), x1, d.data(), firstOut,
                                     out1.data(), n);
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_TRUE(same_bits(firstOut[i], want0[i])) << i;
        ASSERT_TRUE(same_bits(out1[i], want1[i])) << i;
      }
      expect_lines_alike(pair, alone, storage);
      ++b;
    }
  }
}

// Lines that read one delay already (steady_pair_block) give what each gives alone at that delay:
// steady, one sample back, below 2 (reads of the block's own slots), the longest and beyond, -1,
// across the ring's end; they refuse a delay they have not taken up (taken up then on a block of
// it), a NaN, and an output over an input, with nothing done.
TEST(DelayPairLoops, SteadyPairReadsAsEachLineAlone) {
  ops::DelayLine pair[2], alone[2];
  std::vector<double> storage[4];
  for (int k = 0; k < 4; ++k) {
    ops::DelayLine& line = k < 2 ? pair[k] : alone[k - 2];
    storage[k].assign(4096, 0.0);
    line.max_delay = LONGEST;
    line.bind(storage[k].data(), int64_t(storage[k].size()));
    line.clear();
    line.crossfade_length = 0;
    // The second block's writes and reads pass the end of the ring.
    for (int i = 0; i < 3900; ++i) line.process(std::sin(0.01 * i));
  }
  std::mt19937 random(4);
  std::uniform_real_distribution<double> noise(-1, 1);
  const double delays[] = {700.25, 700.25, 0,      0,      1.5, 1.5, 2,  2,
                           2999.5, 2999.5, 2999.5, 5e6,    5e6, -1,  -1, NaN,
                           700.25, 700.25, 700.25, 700.25, 33,  33};
  const std::size_t sizes[] = {128, 300, 7, 1, 128, 129, 256};
  int b = 0;
  for (double delay : delays) {
    const std::size_t n = sizes[b % 7];
    SCOPED_TRACE(testing::Message() << "block " << b << " of " << n << " at " << delay);
    std::vector<double> x[2], want[2], out[2];
    for (int k = 0; k < 2; ++k) {
      x[k].resize(n), want[k].resize(n), out[k].resize(n);
      for (std::size_t i = 0; i < n; ++i) x[k][i] = noise(random);
      for (std::size_t i = 0; i < n; ++i) {
        alone[k].target = delay;
        want[k][i] = alone[k].process(x[k][i]);
      }
    }
    const bool taken = b > 0 && delays[b - 1] == delay;
    const ops::DelayLine before = pair[0];
    EXPECT_FALSE(VORN::reverb::steady_pair_block(pair[0], pair[1], x[0].data(), x[1].data(), delay,
                                                 out[0].data(), x[1].data(), n));
    EXPECT_TRUE(std::memcmp(&before, &pair[0], sizeof before) == 0);
    const bool steady = VORN::reverb::steady_pair_block(pair[0], pair[1], x[0].data(), x[1].data(),
                                                        delay, out[0].data(), out[1].data(), n);
    ASSERT_EQ(steady, taken);
    if (!steady) {
      const std::vector<double> d(n, delay);
      VORN::reverb::delay_pair_block(pair[0], pair[1], x[0].data(), x[1].data(), d.data(),
                                     out[0].data(), out[1].data(), n);
    }
    for (int k = 0; k < 2; ++k)
      for (std::size_t i = 0; i < n; ++i) ASSERT_TRUE(same_bits(out[k][i], want[k][i])) << k << i;
    expect_lines_alike(pair, alone, storage);
    ++b;
  }
}

}  // namespace
