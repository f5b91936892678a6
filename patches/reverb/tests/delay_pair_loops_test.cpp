// Two delay lines on one array of delays (delayPairBlock) give what each gives alone, bit for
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

#include "ring_loops.hpp"
#include "same_bits.hpp"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr int64_t LONGEST = 3000;

// The delay of sample i of block b, in samples.
double delayAt(int b, std::size_t i) {
  const double t = double(i);
  switch (b % 7) {
    case 0: return 200.3 + 0.5 * t + 0.37 * b;  // reads advance half a slot a sample
    case 1: return 2500.1 - 0.498 * t;          // and one and a half
    case 2: return 700.25;                      // steady
    case 3: return 0;                           // one sample back
    case 4: return i % 9 == 2 ? NaN : i % 9 == 5 ? -1 : i % 9 == 7 ? 5e6 : 40 + t;
    case 5: return 3 - 0.02 * t;  // down through 2 and 1 within the block
    default: return 1500 + 300 * std::sin(0.05 * t);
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
    for (std::size_t n : {1u, 7u, 128u, 300u, 64u, 129u, 128u, 33u, 128u, 256u, 128u, 128u, 200u,
                          128u, 128u}) {
      SCOPED_TRACE(testing::Message() << "block " << b << " of " << n);
      // The second line's input x1 lies SHIFT samples into a buffer whose start the first line's
      // output may take.
      constexpr std::size_t SHIFT = 64;
      std::vector<double> x0(n), buffer(n + SHIFT), d(n), out0(n), out1(n);
      double* x1 = buffer.data() + SHIFT;
      for (std::size_t i = 0; i < n; ++i) {
        x0[i] = noise(random);
        x1[i] = noise(random);
        d[i] = delayAt(b, i);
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
      VORN::reverb::delayPairBlock(pair[0], pair[1], x0.data(), x1, d.data(), firstOut,
                                   out1.data(), n);
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_TRUE(sameBits(firstOut[i], want0[i])) << i;
        ASSERT_TRUE(sameBits(out1[i], want1[i])) << i;
      }
      for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(pair[k].write, alone[k].write);
        EXPECT_EQ(pair[k].previous_write, alone[k].previous_write);
        EXPECT_TRUE(sameBits(pair[k].target, alone[k].target));
        EXPECT_TRUE(sameBits(pair[k].current, alone[k].current));
        EXPECT_TRUE(sameBits(pair[k].previous, alone[k].previous));
        EXPECT_TRUE(sameBits(pair[k].remaining, alone[k].remaining));
        EXPECT_EQ(storage[k], storage[k + 2]);
      }
      ++b;
    }
  }
}

}  // namespace
