// The one-pole block loops give the operator's own results bit for bit over blocks on one
// cutoff (their bare recurrence) and around them: a moving cutoff, NaN and infinite input,
// results that overflow, outputs over the inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "operator_blocks.hpp"
#include "same_bits.hpp"

namespace {

constexpr double RATE = 48000;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double HUGE_LEVEL = 1e308;  // overflows the state to infinity

// Blocks of noise on one cutoff, except where the case says; some hold a non-finite sample or
// a level that overflows.
struct Block {
  std::vector<double> x, cutoff, gain;
};
std::vector<Block> blocks(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> noise(-1, 1);
  std::vector<Block> all;
  int count = 0;
  for (std::size_t n : {1u, 7u, 128u, 300u, 64u, 129u, 128u, 33u, 128u, 128u, 128u}) {
    Block b{std::vector<double>(n), std::vector<double>(n, count < 6 ? 800.0 : 5000.0),
            std::vector<double>(n)};
    for (std::size_t i = 0; i < n; ++i) {
      b.x[i] = noise(random);
      b.gain[i] = 0.5 + 0.5 * noise(random);
    }
    if (count == 4) b.x[3] = NaN;
    if (count == 5) b.x[60] = INF;
    if (count == 7) b.x[10] = b.x[11] = HUGE_LEVEL;
    if (count == 8) b.cutoff[20] = 900;  // moves within the block
    all.push_back(b);
    ++count;
  }
  return all;
}

TEST(OnePoleLoops, BlockMatchesItsOperator) {
  for (bool withGain : {false, true}) {
    SCOPED_TRACE(withGain);
    ops::OnePoleLowpass block, plain;
    block.reset();
    plain.reset();
    for (const Block& b : blocks(3)) {
      const std::size_t n = b.x.size();
      std::vector<double> out(n);
      if (withGain)
        VORN::reverb::one_pole_block(block, b.x.data(), b.cutoff.data(), b.gain.data(), out.data(),
                                     n, RATE);
      else
        VORN::reverb::one_pole_block(block, b.x.data(), b.cutoff.data(), out.data(), n, RATE);
      for (std::size_t i = 0; i < n; ++i) {
        double want = plain.process(b.x[i], b.cutoff[i], RATE);
        if (withGain) want *= b.gain[i];
        ASSERT_TRUE(same_bits(out[i], want)) << n << " samples, at " << i;
      }
      ASSERT_TRUE(same_bits(block.y, plain.y));
    }
  }
}

TEST(OnePoleLoops, PairMatchesTwoOperators) {
  for (bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace);
    ops::OnePoleLowpass pairL, pairR, aloneL, aloneR;
    for (ops::OnePoleLowpass* op : {&pairL, &pairR, &aloneL, &aloneR}) op->reset();
    const std::vector<Block> left = blocks(5), right = blocks(6);
    for (std::size_t k = 0; k < left.size(); ++k) {
      const std::size_t n = left[k].x.size();
      std::vector<double> inL = left[k].x, inR = right[k].x, outL(n), outR(n);
      double* pairOutL = inPlace ? inL.data() : outL.data();
      double* pairOutR = inPlace ? inR.data() : outR.data();
      VORN::reverb::one_pole_pair(pairL, pairR, inL.data(), inR.data(), left[k].cutoff.data(),
                                  pairOutL, pairOutR, n, RATE);
      for (std::size_t i = 0; i < n; ++i) {
        const double wantR = aloneR.process(right[k].x[i], left[k].cutoff[i], RATE);
        const double wantL = aloneL.process(left[k].x[i], left[k].cutoff[i], RATE);
        ASSERT_TRUE(same_bits(pairOutL[i], wantL)) << n << " samples, at " << i;
        ASSERT_TRUE(same_bits(pairOutR[i], wantR)) << n << " samples, at " << i;
      }
      ASSERT_TRUE(same_bits(pairL.y, aloneL.y));
      ASSERT_TRUE(same_bits(pairR.y, aloneR.y));
    }
  }
}

// The pair with a gain (the tank halves' damping): each output as its own operator gives it,
// times the gain, over blocks with a moving cutoff, non-finite and overflowing input, and with
// the first's output over the second's input (then the second filters the first's output).
TEST(OnePoleLoops, GainPairMatchesTwoOperators) {
  for (bool chained : {false, true}) {
    SCOPED_TRACE(chained);
    ops::OnePoleLowpass pairA, pairB, aloneA, aloneB;
    for (ops::OnePoleLowpass* op : {&pairA, &pairB, &aloneA, &aloneB}) op->reset();
    const std::vector<Block> first = blocks(7), second = blocks(8);
    for (std::size_t k = 0; k < first.size(); ++k) {
      const Block& b = first[k];
      const std::size_t n = b.x.size();
      std::vector<double> inA = b.x, inB = second[k].x, outA(n), outB(n), wantA(n), wantB(n);
      double* pairOutA = chained ? inB.data() : outA.data();
      for (std::size_t i = 0; i < n; ++i)
        wantA[i] = aloneA.process(inA[i], b.cutoff[i], RATE) * b.gain[i];
      const std::vector<double>& inOfB = chained ? wantA : inB;
      for (std::size_t i = 0; i < n; ++i)
        wantB[i] = aloneB.process(inOfB[i], b.cutoff[i], RATE) * b.gain[i];
      VORN::reverb::one_pole_pair(pairA, pairB, inA.data(), inB.data(), b.cutoff.data(),
                                  b.gain.data(), pairOutA, outB.data(), n, RATE);
      for (std::size_t i = 0; i < n; ++i) {
        ASSERT_TRUE(same_bits(pairOutA[i], wantA[i])) << n << " samples, at " << i;
        ASSERT_TRUE(same_bits(outB[i], wantB[i])) << n << " samples, at " << i;
      }
      ASSERT_TRUE(same_bits(pairA.y, aloneA.y));
      ASSERT_TRUE(same_bits(pairB.y, aloneB.y));
    }
  }
}

}  // namespace
