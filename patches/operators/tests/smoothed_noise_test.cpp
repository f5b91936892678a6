/*
 * Checks the smoothed noise generator: its white source stays in [-1, 1) with a mean near zero,
 * its lowpass settles to 1 on a constant input with fixed coefficients at 48 kHz, equal seeds give
 * equal output, and the block forms, single and paired, give next()'s samples bit for bit and
 * leave the same state for later calls. The paired form's word-to-double conversion is checked on
 * words up to 2^53 - 1.
 */
#include "operators/smoothed_noise.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(SmoothedNoise, WhiteValuesAreUniformInMinusOneToOne) {
  ops::SmoothedNoise noise;
  noise.seed(42);
  double sum = 0;
  for (int i = 0; i < 100000; ++i) {
    const double w = noise.white();
    ASSERT_GE(w, -1);
    ASSERT_LT(w, 1);
    sum += w;
  }
  EXPECT_NEAR(sum / 100000, 0, 0.01);
}

TEST(SmoothedNoise, LowpassHasUnityGainAtDc) {
  ops::SmoothedNoise noise;
  double y = 0;
  // 200000 samples of a constant 1 let the filter settle; unity gain at DC means it ends within
  // 1e-9 of 1.
  for (int i = 0; i < 200000; ++i) y = noise.lowpass(1, 48000);
  EXPECT_NEAR(y, 1, 1e-9);
  // The coefficients for 48000 are compared exactly, so any change in how they are computed shows
  // here.
  EXPECT_EQ(noise.e, 0.9987510014210301);
  EXPECT_EQ(noise.c, -1.998750611177923);
}

TEST(SmoothedNoise, SameSeedSameSequenceAndAResetRestartsTheFilter) {
  ops::SmoothedNoise a, b;
  a.seed(7);
  b.seed(7);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(a.next(44100), b.next(44100));
  a.reset();
  EXPECT_EQ(a.y1, 0);
  // With y1 back at zero, the first output for an input of 1 is expected to be gain alone.
  EXPECT_EQ(a.lowpass(1, 44100), a.gain);
}

// The block form gives next()'s samples and leaves the same state, over blocks of any length.
TEST(SmoothedNoise, BlockFormMatchesSampleBySample) {
  ops::SmoothedNoise block, plain;
  block.seed(3);
  plain.seed(3);
  // The generators carry on from block to block, so each length, empty and odd ones included, also
  // starts from a different state.
  for (long n : {0L, 1L, 7L, 128L, 33L}) {
    SCOPED_TRACE(n);
    std::vector<double> got(std::size_t(n) + 1);
    block.next_block(got.data(), n, 48000);
    for (long i = 0; i < n; ++i) ASSERT_EQ(got[std::size_t(i)], plain.next(48000)) << i;
  }
  // One more next() on each checks that the blocks left the same state as the single steps.
  EXPECT_EQ(block.next(48000), plain.next(48000));
}

// Two generators side by side give each one's block form and leave each one's state.
TEST(SmoothedNoise, PairOfBlocksMatchesEachBlockForm) {
  ops::SmoothedNoise a, b, plainA, plainB;
  a.seed(3);
  plainA.seed(3);
  b.seed(11);
  plainB.seed(11);
  for (long n : {0L, 1L, 7L, 128L, 33L}) {
    SCOPED_TRACE(n);
    std::vector<double> gotA(std::size_t(n) + 1), gotB(std::size_t(n) + 1);
    std::vector<double> wantA(std::size_t(n) + 1), wantB(std::size_t(n) + 1);
    // Both generators are advanced together, and each must match its own block form run alone.
    ops::SmoothedNoise::next_blocks(a, gotA.data(), b, gotB.data(), n, 48000);
    plainA.next_block(wantA.data(), n, 48000);
    plainB.next_block(wantB.data(), n, 48000);
    EXPECT_EQ(gotA, wantA);
    EXPECT_EQ(gotB, wantB);
  }
  EXPECT_EQ(a.next(48000), plainA.next(48000));
  EXPECT_EQ(b.next(48000), plainB.next(48000));
}

// The two-lane pair's integer-to-double conversion is exact over the generator's whole range.
TEST(SmoothedNoise, PairConvertsEveryWordExactly) {
  using Words = ops::SmoothedNoisePair::Words;
  // Words up to (1 << 53) - 1, the largest span where every integer is a double exactly, including
  // ones across the 32-bit boundary.
  const std::uint64_t words[] = {0,           1,          0xffffffff,       0x100000000,
                                 0x123456789, 1ULL << 52, (1ULL << 53) - 1, 0x1fffff00000001};
  for (std::uint64_t w : words) {
    SCOPED_TRACE(w);
    // The second lane takes the word with bits flipped by 0x5555, so the two lanes never hold the
    // same word.
    const ops::Lanes got = ops::SmoothedNoisePair::exact_double(Words{w, w ^ 0x5555});
    EXPECT_EQ(got[0], double(w));
    EXPECT_EQ(got[1], double(w ^ 0x5555));
  }
}

}  // namespace
